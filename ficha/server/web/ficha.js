// The form page: builds the fields from the server's form model, sends every editor event to the
// server (which hands it to the report class) and shows what comes back; runs and watches prints.
// The session belongs to the tab, not to the page: its key stays in the tab's storage, so a
// reload takes back the form, the people chosen and the print, running or finished.
"use strict";

const estado = {
  sessao: null,
  token: null,
  campos: new Map(),
  pendentes: [],
  enviando: false,
  semConexao: false,
  esperando: [],
  sondagem: null,
  escolhidos: [],
  nomesEmpresas: new Map(),
  imprimindo: false,
  anunciado: -1,
  certificado: false,
};
const GUARDA = "ficha-sessao";

class SemConexao extends Error {}

async function api(caminho, opcoes = {}) {
  const cabecalhos = { "X-Ficha-Token": estado.token || "" };
  if (opcoes.corpo !== undefined) cabecalhos["Content-Type"] = "application/json";
  let r;
  try {
    r = await fetch(`/api/sessao/${estado.sessao}/${caminho}`, {
      method: opcoes.metodo || "GET",
      headers: cabecalhos,
      body: opcoes.corpo !== undefined ? JSON.stringify(opcoes.corpo) : undefined,
    });
  } catch {
    throw new SemConexao();
  }
  const dados = await r.json().catch(() => ({}));
  if (r.status >= 500 && r.status !== 503) throw new SemConexao();
  if (r.status === 403 && dados.sessao === "invalida") {
    sessionStorage.removeItem(GUARDA);
    situacao(dados.erro, "falha");
  }
  return { status: r.status, dados };
}

// The one place for what the page has to say: beside Imprimir, read out by screen readers.
function situacao(texto, tipo = "", comTentar = false) {
  const r = document.getElementById("resultado");
  r.textContent = texto || "";
  r.className = tipo;
  document.getElementById("tentar").hidden = !comTentar;
}

function el(tag, atributos = {}, ...filhos) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(atributos)) {
    if (k === "class") e.className = v;
    else if (k === "text") e.textContent = v;
    else e.setAttribute(k, v);
  }
  for (const f of filhos) if (f) e.append(f);
  return e;
}

// Events leave in the order the person made them, one at a time. One that finds no server stays
// first in line, with everything after it, until the person asks to try again.
function enviarEvento(tipo, nome, valor) {
  estado.pendentes.push({ tipo, nome, valor });
  drenar();
}

async function drenar() {
  if (estado.enviando || estado.semConexao) return;
  estado.enviando = true;
  let mudouSelecao = false;
  while (estado.pendentes.length) {
    const ev = estado.pendentes[0];
    let resposta;
    try {
      resposta = await api("evento", { metodo: "POST", corpo: ev });
    } catch {
      estado.enviando = false;
      estado.semConexao = true;
      situacao("Sem conexão com o servidor: a última alteração ainda não foi registrada.", "falha", true);
      soltarEspera(false);
      return;
    }
    estado.pendentes.shift();
    if (resposta.status === 200) aplicar(resposta.dados, ev.nome);
    else if (resposta.status === 409) situacao(resposta.dados.erro, "falha");
    if (ev.tipo === "change" && ehSelecao(ev.nome)) mudouSelecao = true;
  }
  estado.enviando = false;
  soltarEspera(true);
  if (mudouSelecao) contarDepois();
}

function soltarEspera(ok) {
  const esperando = estado.esperando;
  estado.esperando = [];
  for (const f of esperando) f(ok);
}

// True once every edit reached the server; false when one could not.
function filaVazia() {
  if (estado.semConexao) return Promise.resolve(false);
  if (!estado.enviando && !estado.pendentes.length) return Promise.resolve(true);
  return new Promise((f) => estado.esperando.push(f));
}

function tentarDeNovo() {
  estado.semConexao = false;
  situacao("Enviando de novo…");
  filaVazia().then((ok) => { if (ok) situacao(""); });
  drenar();
}

function ehSelecao(nome) {
  const c = estado.campos.get(nome);
  return !!(c && c.def.seletor);
}

function campoDoSeletor(seletor) {
  for (const c of estado.campos.values()) if (c.def.seletor === seletor) return c;
  return null;
}

function valorDoCampo(c) {
  switch (c.def.editor) {
    case "checklist":
      return c.marcas.filter((m) => m.checked).map((m) => m.value).join(";");
    case "check":
      return c.entrada.checked ? "1" : "0";
    default:
      return c.entrada.value;
  }
}

function mostrarValor(c, texto) {
  switch (c.def.editor) {
    case "checklist": {
      const itens = texto.split(";");
      for (const m of c.marcas) m.checked = itens.includes(m.value);
      break;
    }
    case "check":
      c.entrada.checked = texto === "1";
      break;
    default:
      c.entrada.value = texto;
  }
  if (c.def.seletor === "empresas") mostrarFichas(c);
}

function mostrarErro(nome, texto) {
  const c = estado.campos.get(nome);
  if (!c) return;
  c.erro.textContent = texto || "";
  c.caixa.classList.toggle("com-erro", !!texto);
  for (const controle of [c.entrada, ...c.marcas]) {
    if (!controle) continue;
    if (texto) controle.setAttribute("aria-invalid", "true");
    else controle.removeAttribute("aria-invalid");
  }
}

// What the server says about every field: its enabled state. The editors' texts are the person's
// own and are not written back, so a late answer never undoes a newer edit.
function aplicar(formulario, nomeDoEvento) {
  for (const g of formulario.grupos) {
    for (const def of g.campos) {
      const c = estado.campos.get(def.nome);
      if (!c) continue;
      c.caixa.classList.toggle("desabilitado", !def.habilitado);
      c.caixa.dataset.habilitado = def.habilitado ? "1" : "0";
      for (const controle of c.controles) controle.disabled = !def.habilitado;
    }
  }
  if (nomeDoEvento && formulario.erros) mostrarErro(nomeDoEvento, formulario.erros[nomeDoEvento]);
}

function itensDaLista(texto) {
  return texto.split(";").map((s) => s.trim()).filter((s) => s !== "");
}

// The companies of the list as chips: a code by its name, a range as typed.
function mostrarFichas(c) {
  if (!c.fichas) return;
  const itens = itensDaLista(c.entrada.value);
  c.fichas.replaceChildren(...itens.map((item) => {
    const nome = estado.nomesEmpresas.get(String(Number(item)));
    const texto = /^\d+$/.test(item) ? (nome ? `${Number(item)} – ${nome}` : `Empresa ${item}`) : `Empresas ${item.replace("-", " a ")}`;
    return ficha(texto, `Tirar ${texto}`, () => {
      c.entrada.value = itensDaLista(c.entrada.value).filter((i) => i !== item).join(";");
      mostrarFichas(c);
      enviarEvento("change", c.def.nome, c.entrada.value);
    });
  }));
}

function mostrarEscolhidos() {
  const c = campoDoSeletor("contratos");
  if (!c || !c.fichas) return;
  c.fichas.replaceChildren(...estado.escolhidos.map(([empresa, contrato, nome]) => {
    const texto = `${nome} (empresa ${empresa}, contrato ${contrato})`;
    return ficha(texto, `Tirar ${texto}`, () => {
      escolher(estado.escolhidos.filter((e) => !(e[0] === empresa && e[1] === contrato)));
    });
  }));
}

function ficha(texto, rotuloDoBotao, tirar) {
  const botao = el("button", { type: "button", class: "tirar", "aria-label": rotuloDoBotao, title: "Tirar da escolha", text: "×" });
  botao.addEventListener("click", tirar);
  return el("li", { class: "ficha" }, el("span", { text: texto }), botao);
}

async function escolher(lista) {
  if (!(await filaVazia())) return;
  let resposta;
  try {
    resposta = await api("escolhidos", { metodo: "POST", corpo: { escolhidos: lista.map(([e, k]) => [e, k]) } });
  } catch {
    situacao("Sem conexão com o servidor: a pessoa escolhida não foi registrada. Escolha de novo.", "falha");
    return;
  }
  if (resposta.status !== 200) {
    situacao(resposta.dados.erro || "Não foi possível mudar a escolha.", "falha");
    return;
  }
  estado.escolhidos = resposta.dados.escolhidos;
  mostrarEscolhidos();
  contarDepois();
}

// How many records the choice will print, said before Imprimir; an unknown company or an empty
// choice is said next to its field.
let esperaContagem = null;
let contagemPedida = 0;
function contarDepois() {
  clearTimeout(esperaContagem);
  esperaContagem = setTimeout(contar, 250);
}

async function contar() {
  const minha = ++contagemPedida;
  if (!(await filaVazia())) return;
  let resposta;
  try {
    resposta = await api("contagem");
  } catch {
    return;
  }
  if (minha !== contagemPedida || resposta.status !== 200) return;
  const { fichas, erros, empresas } = resposta.dados;
  for (const [codigo, nome] of empresas) estado.nomesEmpresas.set(String(Number(codigo)), nome);
  for (const c of estado.campos.values()) if (c.def.seletor) mostrarErro(c.def.nome, erros[c.def.nome]);
  const empresasCampo = campoDoSeletor("empresas");
  if (empresasCampo) mostrarFichas(empresasCampo);
  const previa = document.getElementById("previa");
  previa.dataset.fichas = String(fichas);
  previa.textContent = Object.keys(erros).length ? "Corrija a escolha para imprimir."
    : fichas === 1 ? "Esta escolha imprime 1 ficha." : `Esta escolha imprime ${fichas} fichas.`;
}

// A search list the keyboard can use: arrows move through the results, Enter takes the one
// marked, Escape closes the list.
function seletor(c) {
  const idLista = `lista-${c.def.nome}`;
  const busca = el("input", {
    type: "search", placeholder: "Procurar por nome ou código…", "aria-label": `Procurar ${c.def.rotulo}`,
    role: "combobox", "aria-autocomplete": "list", "aria-expanded": "false", "aria-controls": idLista,
    "aria-describedby": [c.def.dica ? `dica-${c.def.nome}` : "", `mais-${c.def.nome}`, `erro-${c.def.nome}`].filter(Boolean).join(" "),
  });
  const lista = el("ul", { id: idLista, role: "listbox", "aria-label": `Resultados: ${c.def.rotulo}` });
  const mais = el("p", { class: "mais", id: `mais-${c.def.nome}`, "aria-live": "polite" });
  let itens = [];
  let marcado = -1;
  let pedido = 0;
  const marcar = (i) => {
    marcado = i;
    itens.forEach((item, j) => item.li.setAttribute("aria-selected", j === i ? "true" : "false"));
    if (i >= 0) {
      busca.setAttribute("aria-activedescendant", itens[i].li.id);
      itens[i].li.scrollIntoView({ block: "nearest" });
    } else {
      busca.removeAttribute("aria-activedescendant");
    }
  };
  const fechar = () => {
    lista.replaceChildren();
    itens = [];
    mais.textContent = "";
    busca.setAttribute("aria-expanded", "false");
    marcar(-1);
  };
  const tomar = (item) => {
    if (c.def.seletor === "contratos") {
      const [empresa, contrato, nome] = item.linha;
      const e = Number(empresa), k = Number(contrato);
      if (!estado.escolhidos.some((x) => x[0] === e && x[1] === k)) escolher([...estado.escolhidos, [e, k, nome]]);
    } else {
      const [codigo, nome] = item.linha;
      estado.nomesEmpresas.set(String(Number(codigo)), nome);
      const atual = itensDaLista(c.entrada.value);
      if (!atual.includes(codigo)) atual.push(codigo);
      c.entrada.value = atual.join(";");
      mostrarFichas(c);
      enviarEvento("change", c.def.nome, c.entrada.value);
    }
    situacao(`Acrescentado à escolha: ${item.texto}.`);
    busca.value = "";
    fechar();
  };
  const procurar = () => {
    const meu = ++pedido;
    const parametros = new URLSearchParams({ busca: busca.value });
    if (c.def.seletor === "contratos") {
      const empresas = campoDoSeletor("empresas");
      if (empresas) parametros.set("empresas", valorDoCampo(empresas));
    }
    api(`${c.def.seletor}?${parametros}`).then(({ status, dados }) => {
      if (meu !== pedido || status !== 200 || document.activeElement !== busca) return;
      itens = dados.itens.map((linha, i) => {
        const contrato = c.def.seletor === "contratos";
        const texto = contrato ? `${linha[2]} – contrato ${linha[1]}, empresa ${linha[0]}` : `${linha[0]} – ${linha[1]}`;
        const li = el("li", { id: `${idLista}-${i}`, role: "option", "aria-selected": "false" },
          el("span", { text: texto }), contrato ? el("span", { class: "empresa", text: linha[3] }) : null);
        const item = { li, linha, texto };
        li.addEventListener("mousedown", (ev) => ev.preventDefault());
        li.addEventListener("click", () => tomar(item));
        return item;
      });
      lista.replaceChildren(...itens.map((i) => i.li));
      busca.setAttribute("aria-expanded", itens.length ? "true" : "false");
      marcar(-1);
      mais.textContent = dados.mais ? `Há mais resultados do que os ${itens.length} mostrados: escreva mais do nome para achar a pessoa.`
        : itens.length ? "" : "Nada encontrado.";
    }).catch(() => {});
  };
  let espera = null;
  busca.addEventListener("input", () => {
    clearTimeout(espera);
    espera = setTimeout(procurar, 200);
  });
  busca.addEventListener("focus", procurar);
  busca.addEventListener("blur", () => { ++pedido; fechar(); });
  busca.addEventListener("keydown", (ev) => {
    if (ev.key === "ArrowDown" || ev.key === "ArrowUp") {
      ev.preventDefault();
      if (!itens.length) return procurar();
      const passo = ev.key === "ArrowDown" ? 1 : -1;
      marcar((marcado + passo + itens.length) % itens.length);
    } else if (ev.key === "Enter") {
      ev.preventDefault();
      if (marcado >= 0) tomar(itens[marcado]);
    } else if (ev.key === "Escape") {
      if (itens.length) {
        ev.preventDefault();
        ++pedido;
        fechar();
      }
    }
  });
  c.controles.push(busca);
  c.fichas = el("ul", { class: "fichas", "aria-label": c.def.seletor === "contratos" ? "Pessoas escolhidas" : "Empresas escolhidas" });
  return el("div", { class: "busca" }, busca, lista, mais, c.fichas);
}

function criarCampo(def) {
  const id = `campo-${def.nome}`;
  const caixa = el("div", { class: `campo editor-${def.editor}`, "data-nome": def.nome });
  const c = { def, caixa, controles: [], marcas: [], entrada: null, erro: el("span", { class: "erro", id: `erro-${def.nome}`, role: "alert" }) };
  const descricao = [def.dica ? `dica-${def.nome}` : "", `erro-${def.nome}`].filter(Boolean).join(" ");
  if (def.editor === "checklist") {
    const idRotulo = `rotulo-${def.nome}`;
    caixa.append(el("span", { class: "rotulo", id: idRotulo, text: def.rotulo }));
    const lista = el("div", { class: "lista", role: "group", "aria-labelledby": idRotulo, "aria-describedby": descricao });
    for (const o of def.opcoes) {
      const m = el("input", { type: "checkbox", value: o.valor });
      c.marcas.push(m);
      c.controles.push(m);
      lista.append(el("label", {}, m, `${o.valor} – ${o.texto}`));
    }
    caixa.append(lista);
    // Three lists have these buttons: each says which list it marks.
    const todos = el("button", { type: "button", text: "Marcar todos", "aria-label": `Marcar todos: ${def.rotulo}` });
    const nenhum = el("button", { type: "button", text: "Desmarcar todos", "aria-label": `Desmarcar todos: ${def.rotulo}` });
    const marcarTodos = (v) => {
      for (const m of c.marcas) m.checked = v;
      enviarEvento("change", def.nome, valorDoCampo(c));
    };
    todos.addEventListener("click", () => marcarTodos(true));
    nenhum.addEventListener("click", () => marcarTodos(false));
    c.controles.push(todos, nenhum);
    caixa.append(el("div", { class: "botoes-lista" }, todos, " ", nenhum));
  } else if (def.editor === "check") {
    c.entrada = el("input", { type: "checkbox", id, "aria-describedby": descricao });
    c.controles.push(c.entrada);
    caixa.append(el("div", { class: "marca" }, el("label", { for: id }, c.entrada, def.rotulo)));
  } else if (def.editor === "combo" && def.opcoes.length) {
    c.entrada = el("select", { id, "aria-describedby": descricao });
    for (const o of def.opcoes) c.entrada.append(el("option", { value: o.valor, text: o.texto }));
    c.controles.push(c.entrada);
    caixa.append(el("label", { class: "rotulo", for: id, text: def.rotulo }), c.entrada);
  } else {
    c.entrada = el("input", { type: "text", id, autocomplete: "off", spellcheck: "false", "aria-describedby": descricao });
    c.controles.push(c.entrada);
    caixa.append(el("label", { class: "rotulo", for: id, text: def.rotulo }), c.entrada);
  }
  caixa.append(c.erro);
  if (def.dica) caixa.append(el("span", { class: "dica", id: `dica-${def.nome}`, text: def.dica }));
  if (def.seletor) caixa.append(seletor(c));
  estado.campos.set(def.nome, c);
  mostrarValor(c, def.texto);

  // Enter and exit follow the focus into and out of the field as a whole.
  caixa.addEventListener("focusin", (ev) => {
    if (!caixa.contains(ev.relatedTarget)) enviarEvento("enter", def.nome, "");
  });
  caixa.addEventListener("focusout", (ev) => {
    if (!caixa.contains(ev.relatedTarget)) enviarEvento("exit", def.nome, "");
  });
  const mudou = () => {
    if (c.def.seletor === "empresas") mostrarFichas(c);
    enviarEvento("change", def.nome, valorDoCampo(c));
  };
  for (const controle of [c.entrada, ...c.marcas]) {
    if (!controle) continue;
    controle.addEventListener("change", mudou);
  }
  return caixa;
}

function montar(formulario) {
  const trava = document.getElementById("trava");
  trava.replaceChildren();
  estado.campos.clear();
  for (const g of formulario.grupos) {
    const campos = el("div", { class: "campos" });
    for (const def of g.campos) campos.append(criarCampo(def));
    trava.append(el("fieldset", {}, el("legend", { text: g.rotulo }), campos));
  }
  document.getElementById("formulario").addEventListener("submit", (ev) => ev.preventDefault());
  aplicar(formulario);
  mostrarSaida(formulario.saida);
  estado.escolhidos = formulario.escolhidos || [];
  mostrarEscolhidos();
  contarDepois();
}

// The file a print gives: one PDF, or one file per record in a zip; signed with the certificate
// the server was started with, when it has one (the page only ever knows its name).
function mostrarSaida(saida) {
  if (!saida) return;
  document.getElementById("zip").checked = !!saida.zip;
  const comCertificado = typeof saida.certificado === "string";
  estado.certificado = comCertificado;
  document.getElementById("caixa-assinar").hidden = !comCertificado;
  if (comCertificado) {
    document.getElementById("rotulo-assinar").textContent = `Assinar com o certificado da empresa (${saida.certificado})`;
    document.getElementById("assinar").checked = !!saida.assinar;
  }
}

function escolhaDeSaida() {
  return {
    zip: document.getElementById("zip").checked,
    assinar: !!estado.certificado && document.getElementById("assinar").checked,
  };
}

function segundos(s) {
  if (s === null || s === undefined) return "calculando…";
  s = Math.round(s);
  return s >= 60 ? `${Math.floor(s / 60)} min ${s % 60} s` : `${s} s`;
}

// While a print runs the form shows the choice being printed and takes no edit.
function travar(sim) {
  estado.imprimindo = sim;
  document.getElementById("trava").disabled = sim;
  document.getElementById("saida").disabled = sim;
  document.getElementById("formulario").classList.toggle("travado", sim);
}

function mostrarProgresso(p) {
  const andamento = document.getElementById("andamento");
  const barra = document.getElementById("barra");
  const contagem = document.getElementById("contagem");
  const links = document.getElementById("links");
  const naFila = p.estado === "na-fila";
  const imprimindo = p.estado === "imprimindo" || naFila;
  travar(imprimindo);
  document.getElementById("imprimir").disabled = imprimindo || !estado.sessao;
  document.getElementById("parar").hidden = !imprimindo;
  document.getElementById("parar").disabled = !!p.parando;
  if (p.estado === "ociosa") return;
  document.body.dataset.estado = p.estado;
  andamento.hidden = false;
  barra.max = Math.max(p.total, 1);
  barra.value = p.feitos;
  contagem.textContent = naFila ? `0 de ${p.total || "?"} fichas`
    : `${p.feitos} de ${p.total || "?"} fichas` + (imprimindo ? ` · faltam ${segundos(p.restantes)}` : "");
  if (imprimindo) {
    links.hidden = true;
    if (p.parando) situacao("Parando na próxima ficha…");
    else if (naFila) situacao(p.afrente > 0 ? `Na fila: ${p.afrente} ${p.afrente === 1 ? "impressão" : "impressões"} à frente. A impressão começa sozinha.`
      : "Na fila: a impressão começa em seguida.");
    else {
      // Read out when it starts and at each quarter, not at every step of the bar.
      const quarto = p.total ? Math.floor((4 * p.feitos) / p.total) : 0;
      if (quarto !== estado.anunciado) {
        estado.anunciado = quarto;
        situacao(`Imprimindo: ${p.feitos} de ${p.total || "?"} fichas.`);
      }
    }
    return;
  }
  estado.anunciado = -1;
  const assinada = !p.assinada ? "" : p.zip ? " Cada arquivo assinado com o certificado da empresa."
    : p.pdf ? " PDF assinado com o certificado da empresa." : "";
  if (p.estado === "concluida") {
    situacao(`Impressão concluída: ${p.feitos} ${p.feitos === 1 ? "ficha" : "fichas"}` +
      (p.zip ? ", uma por arquivo no zip." : ".") + assinada);
  } else if (p.estado === "interrompida") {
    situacao(p.pdf ? `Impressão interrompida: ${p.feitos} de ${p.total} fichas. O PDF abaixo está incompleto (parcial).${assinada}`
      : p.zip ? `Impressão interrompida: o zip tem só as fichas gravadas até a parada (parcial).${assinada}`
      : (p.mensagem || "Impressão interrompida."));
  } else situacao(`Erro: ${p.mensagem}`, "falha");
  links.hidden = !p.pdf && !p.zip;
  document.getElementById("abrir").hidden = !p.pdf;
  document.getElementById("baixar").hidden = !p.pdf;
  const baixarZip = document.getElementById("baixar-zip");
  baixarZip.hidden = !p.zip;
  if (p.zip) {
    baixarZip.href = `/api/sessao/${estado.sessao}/fichas.zip?token=${estado.token}&impressao=${p.impressao}`;
    baixarZip.download = p.estado === "concluida" ? "fichas.zip" : "fichas-parcial.zip";
  }
  const visualizador = document.getElementById("visualizador");
  if (p.pdf) {
    const url = `/api/sessao/${estado.sessao}/fichas.pdf?token=${estado.token}&impressao=${p.impressao}`;
    document.getElementById("abrir").href = url;
    const baixar = document.getElementById("baixar");
    baixar.href = `${url}&baixar=1`;
    baixar.download = p.estado === "concluida" ? "fichas.pdf" : "fichas-parcial.pdf";
    if (visualizador.dataset.impressao !== String(p.impressao)) {
      visualizador.dataset.impressao = String(p.impressao);
      visualizador.src = url;
    }
    visualizador.hidden = false;
  } else {
    visualizador.hidden = true;
  }
}

function sondar(intervalo) {
  clearTimeout(estado.sondagem);
  estado.sondagem = setTimeout(async () => {
    try {
      const { status, dados } = await api("progresso");
      if (status !== 200) return;
      if (estado.semConexaoSondagem) {
        estado.semConexaoSondagem = false;
        if (!estado.semConexao) situacao("");
      }
      mostrarProgresso(dados);
      sondar(dados.estado === "imprimindo" || dados.estado === "na-fila" ? 400 : 10000);
    } catch {
      estado.semConexaoSondagem = true;
      if (!estado.semConexao) situacao("Sem conexão com o servidor; tentando de novo…", "falha");
      sondar(2000);
    }
  }, intervalo);
}

async function imprimir() {
  const botao = document.getElementById("imprimir");
  botao.disabled = true;
  if (!(await filaVazia())) {
    botao.disabled = false;
    return;
  }
  let resposta;
  try {
    resposta = await api("imprimir", { metodo: "POST", corpo: escolhaDeSaida() });
  } catch {
    situacao("Sem conexão com o servidor: a impressão não começou. Clique em Imprimir de novo.", "falha");
    botao.disabled = false;
    return;
  }
  const { status, dados } = resposta;
  if (status === 422) {
    for (const c of estado.campos.values()) mostrarErro(c.def.nome, dados.erros[c.def.nome]);
    botao.disabled = false;
    situacao("Há campos a corrigir antes de imprimir.", "falha");
    const primeiro = document.querySelector(".campo.com-erro input, .campo.com-erro select");
    if (primeiro) primeiro.focus();
    return;
  }
  if (status !== 202) {
    if (status !== 403) situacao(dados.erro || "Não foi possível iniciar a impressão.", "falha");
    botao.disabled = false;
    return;
  }
  document.getElementById("visualizador").hidden = true;
  estado.anunciado = -1;
  mostrarProgresso(dados);
  sondar(300);
}

async function parar() {
  try {
    const { dados } = await api("parar", { metodo: "POST", corpo: {} });
    mostrarProgresso(dados);
  } catch {
    situacao("Sem conexão com o servidor: a impressão não foi parada.", "falha");
  }
}

// The farewell: the server keeps the session a moment, for the page a reload brings back.
function despedir() {
  if (!estado.sessao) return;
  navigator.sendBeacon(`/api/sessao/${estado.sessao}/fechar?token=${estado.token}`, "");
}

async function retomar(guardada) {
  estado.sessao = guardada.sessao;
  estado.token = guardada.token;
  try {
    const { status, dados } = await api("formulario");
    if (status === 200) return dados;
  } catch {}
  estado.sessao = estado.token = null;
  situacao("");
  return null;
}

async function abrirSessao(chave) {
  const r = await fetch("/api/sessao", {
    method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(chave ? { chave } : {}),
  });
  const dados = await r.json().catch(() => ({}));
  if (r.status !== 201) {
    situacao(dados.erro || "Não foi possível abrir o formulário.", "falha");
    return null;
  }
  estado.sessao = dados.sessao;
  estado.token = dados.token;
  sessionStorage.setItem(GUARDA, JSON.stringify({ sessao: dados.sessao, token: dados.token }));
  return dados.formulario;
}

async function iniciar() {
  // The key opens the first session and then lives in a cookie: it leaves the address bar (and
  // the history) at once.
  const chave = new URLSearchParams(location.search).get("chave");
  if (chave) history.replaceState(null, "", "/");
  document.getElementById("imprimir").addEventListener("click", imprimir);
  document.getElementById("parar").addEventListener("click", parar);
  document.getElementById("tentar").addEventListener("click", tentarDeNovo);
  let formulario = null;
  const guardada = JSON.parse(sessionStorage.getItem(GUARDA) || "null");
  if (guardada) formulario = await retomar(guardada);
  if (!formulario) {
    try {
      formulario = await abrirSessao(chave);
    } catch {
      situacao("Sem conexão com o servidor. Verifique se ele está aberto e recarregue a página.", "falha");
    }
  }
  if (!formulario) return;
  if (formulario.titulo) document.getElementById("titulo").textContent = formulario.titulo;
  montar(formulario);
  document.getElementById("imprimir").disabled = false;
  window.addEventListener("pagehide", despedir);
  window.addEventListener("beforeunload", (ev) => {
    if (!estado.imprimindo) return;
    ev.preventDefault();
    ev.returnValue = "";
  });
  if (formulario.progresso) {
    mostrarProgresso(formulario.progresso);
    if (estado.imprimindo) sondar(300);
  }
  document.body.dataset.pronto = "1";
  // Soon after a reload: the old page's farewell may reach the server after this page's first
  // request, and the server forgets a session whose farewell no request followed.
  if (!estado.imprimindo) sondar(1500);
}

iniciar();
