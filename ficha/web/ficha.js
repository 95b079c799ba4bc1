// The form page: builds the fields from the server's form model, sends every editor event to the
// server (which hands it to the report class) and shows what comes back; runs and watches prints.
"use strict";

const estado = { sessao: null, token: null, campos: new Map(), fila: Promise.resolve(), sondagem: null, fechada: false };

function api(caminho, opcoes = {}) {
  const cabecalhos = { "X-Ficha-Token": estado.token || "" };
  if (opcoes.corpo !== undefined) cabecalhos["Content-Type"] = "application/json";
  return fetch(`/api/sessao/${estado.sessao}/${caminho}`, {
    method: opcoes.metodo || "GET",
    headers: cabecalhos,
    body: opcoes.corpo !== undefined ? JSON.stringify(opcoes.corpo) : undefined,
  }).then(async (r) => {
    const dados = await r.json().catch(() => ({}));
    if (r.status === 403) mostrarAviso(dados.erro || "Sessão inválida. Recarregue a página.");
    return { status: r.status, dados };
  });
}

function mostrarAviso(texto) {
  const aviso = document.getElementById("aviso");
  aviso.textContent = texto;
  aviso.hidden = !texto;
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

// Events leave in the order the person made them, one at a time.
function enviarEvento(tipo, nome, valor) {
  estado.fila = estado.fila.then(() =>
    api("evento", { metodo: "POST", corpo: { tipo, nome, valor } }).then(({ status, dados }) => {
      if (status === 200) aplicar(dados, nome);
    }));
  return estado.fila;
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
}

function mostrarErro(nome, texto) {
  const c = estado.campos.get(nome);
  if (!c) return;
  c.erro.textContent = texto || "";
  c.caixa.classList.toggle("com-erro", !!texto);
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

function seletor(c) {
  const busca = el("input", { type: "search", placeholder: "Procurar por nome ou código…", "aria-label": `Procurar ${c.def.rotulo}` });
  const lista = el("ul");
  let pedido = 0;
  const procurar = () => {
    const meu = ++pedido;
    const parametros = new URLSearchParams({ busca: busca.value });
    if (c.def.seletor === "contratos") {
      const empresas = estado.campos.get("pCodigoEmpresa");
      if (empresas) parametros.set("empresas", valorDoCampo(empresas));
    }
    api(`${c.def.seletor}?${parametros}`).then(({ status, dados }) => {
      if (meu !== pedido || status !== 200) return;
      lista.replaceChildren(...dados.itens.map((linha) => {
        const codigo = c.def.seletor === "contratos" ? linha[1] : linha[0];
        const nome = c.def.seletor === "contratos" ? `${linha[2]} (empresa ${linha[0]})` : linha[1];
        const item = el("li", { title: "Acrescentar à lista" }, el("span", { text: `${codigo} – ${nome}` }), el("span", { text: "+" }));
        item.addEventListener("mousedown", (ev) => ev.preventDefault());
        item.addEventListener("click", () => {
          const atual = c.entrada.value.split(";").map((s) => s.trim()).filter((s) => s !== "");
          if (!atual.includes(codigo)) atual.push(codigo);
          c.entrada.value = atual.join(";");
          enviarEvento("change", c.def.nome, c.entrada.value);
        });
        return item;
      }));
    });
  };
  let espera = null;
  busca.addEventListener("input", () => {
    clearTimeout(espera);
    espera = setTimeout(procurar, 200);
  });
  busca.addEventListener("focus", procurar);
  c.controles.push(busca);
  return el("div", { class: "busca" }, busca, lista);
}

function criarCampo(def) {
  const id = `campo-${def.nome}`;
  const caixa = el("div", { class: `campo editor-${def.editor}`, "data-nome": def.nome });
  const c = { def, caixa, controles: [], marcas: [], entrada: null, erro: el("span", { class: "erro", role: "alert" }) };
  if (def.editor === "checklist") {
    caixa.append(el("span", { class: "rotulo", text: def.rotulo }));
    const lista = el("div", { class: "lista", role: "group", "aria-label": def.rotulo });
    for (const o of def.opcoes) {
      const m = el("input", { type: "checkbox", value: o.valor });
      c.marcas.push(m);
      c.controles.push(m);
      lista.append(el("label", {}, m, `${o.valor} – ${o.texto}`));
    }
    caixa.append(lista);
    const todos = el("button", { type: "button", text: "Marcar todos" });
    const nenhum = el("button", { type: "button", text: "Desmarcar todos" });
    const marcarTodos = (v) => {
      for (const m of c.marcas) m.checked = v;
      enviarEvento("change", def.nome, valorDoCampo(c));
    };
    todos.addEventListener("click", () => marcarTodos(true));
    nenhum.addEventListener("click", () => marcarTodos(false));
    c.controles.push(todos, nenhum);
    caixa.append(el("div", { class: "botoes-lista" }, todos, " ", nenhum));
  } else if (def.editor === "check") {
    c.entrada = el("input", { type: "checkbox", id });
    c.controles.push(c.entrada);
    caixa.append(el("div", { class: "marca" }, el("label", { for: id }, c.entrada, def.rotulo)));
  } else if (def.editor === "combo" && def.opcoes.length) {
    c.entrada = el("select", { id });
    for (const o of def.opcoes) c.entrada.append(el("option", { value: o.valor, text: o.texto }));
    c.controles.push(c.entrada);
    caixa.append(el("label", { class: "rotulo", for: id, text: def.rotulo }), c.entrada);
  } else {
    c.entrada = el("input", { type: "text", id, autocomplete: "off", spellcheck: "false" });
    c.controles.push(c.entrada);
    caixa.append(el("label", { class: "rotulo", for: id, text: def.rotulo }), c.entrada);
  }
  caixa.append(c.erro);
  if (def.dica) caixa.append(el("span", { class: "dica", text: def.dica }));
  if (def.seletor) caixa.append(seletor(c));
  mostrarValor(c, def.texto);

  // Enter and exit follow the focus into and out of the field as a whole.
  caixa.addEventListener("focusin", (ev) => {
    if (!caixa.contains(ev.relatedTarget)) enviarEvento("enter", def.nome, "");
  });
  caixa.addEventListener("focusout", (ev) => {
    if (!caixa.contains(ev.relatedTarget)) enviarEvento("exit", def.nome, "");
  });
  const mudou = () => {
    enviarEvento("change", def.nome, valorDoCampo(c));
  };
  for (const controle of [c.entrada, ...c.marcas]) {
    if (!controle) continue;
    controle.addEventListener("change", mudou);
  }
  estado.campos.set(def.nome, c);
  return caixa;
}

function montar(formulario) {
  const form = document.getElementById("formulario");
  form.replaceChildren();
  for (const g of formulario.grupos) {
    const campos = el("div", { class: "campos" });
    for (const def of g.campos) campos.append(criarCampo(def));
    form.append(el("fieldset", {}, el("legend", { text: g.rotulo }), campos));
  }
  form.addEventListener("submit", (ev) => ev.preventDefault());
  aplicar(formulario);
}

function segundos(s) {
  if (s === null || s === undefined) return "calculando…";
  s = Math.round(s);
  return s >= 60 ? `${Math.floor(s / 60)} min ${s % 60} s` : `${s} s`;
}

function mostrarProgresso(p) {
  const andamento = document.getElementById("andamento");
  const barra = document.getElementById("barra");
  const contagem = document.getElementById("contagem");
  const resultado = document.getElementById("resultado");
  const links = document.getElementById("links");
  const imprimindo = p.estado === "imprimindo";
  document.getElementById("imprimir").disabled = imprimindo;
  document.getElementById("parar").hidden = !imprimindo;
  document.getElementById("parar").disabled = !!p.parando;
  if (p.estado === "ociosa") return;
  andamento.hidden = false;
  barra.max = Math.max(p.total, 1);
  barra.value = p.feitos;
  contagem.textContent = `${p.feitos} de ${p.total || "?"} fichas` + (imprimindo ? ` · faltam ${segundos(p.restantes)}` : "");
  document.body.dataset.estado = p.estado;
  resultado.hidden = imprimindo && !p.parando;
  resultado.classList.toggle("falha", p.estado === "erro");
  if (imprimindo) {
    resultado.textContent = p.parando ? "Parando na próxima ficha…" : "";
    links.hidden = true;
    return;
  }
  if (p.estado === "concluida") resultado.textContent = `Impressão concluída: ${p.feitos} fichas.`;
  else if (p.estado === "interrompida") resultado.textContent = p.pdf
    ? `Impressão interrompida: ${p.feitos} de ${p.total} fichas. O PDF abaixo está incompleto (parcial).`
    : (p.mensagem || "Impressão interrompida.");
  else resultado.textContent = `Erro: ${p.mensagem}`;
  links.hidden = !p.pdf;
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
  estado.sondagem = setTimeout(() => {
    api("progresso").then(({ status, dados }) => {
      if (status !== 200) return;
      mostrarProgresso(dados);
      sondar(dados.estado === "imprimindo" ? 400 : 10000);
    }).catch(() => sondar(2000));
  }, intervalo);
}

async function imprimir() {
  await estado.fila;
  for (const c of estado.campos.values()) mostrarErro(c.def.nome, "");
  document.getElementById("imprimir").disabled = true;
  const { status, dados } = await api("imprimir", { metodo: "POST", corpo: {} });
  if (status === 422) {
    for (const [nome, texto] of Object.entries(dados.erros)) mostrarErro(nome, texto);
    document.getElementById("imprimir").disabled = false;
    const primeiro = document.querySelector(".campo.com-erro input, .campo.com-erro select");
    if (primeiro) primeiro.focus();
    return;
  }
  if (status !== 202) {
    mostrarAviso(dados.erro || "Não foi possível iniciar a impressão.");
    document.getElementById("imprimir").disabled = false;
    return;
  }
  document.getElementById("visualizador").hidden = true;
  mostrarProgresso(dados);
  sondar(300);
}

function parar() {
  api("parar", { metodo: "POST", corpo: {} }).then(({ dados }) => mostrarProgresso(dados));
}

// Closing the tab stops its print; the server also drops a tab that stopped asking.
function fechar() {
  if (estado.fechada || !estado.sessao) return;
  estado.fechada = true;
  navigator.sendBeacon(`/api/sessao/${estado.sessao}/fechar?token=${estado.token}`, "");
}

async function iniciar() {
  const r = await fetch("/api/sessao", { method: "POST", headers: { "Content-Type": "application/json" }, body: "{}" });
  const dados = await r.json().catch(() => ({}));
  if (r.status !== 201) {
    mostrarAviso(dados.erro || "Não foi possível abrir o formulário.");
    return;
  }
  estado.sessao = dados.sessao;
  estado.token = dados.token;
  document.getElementById("titulo").textContent = dados.titulo;
  montar(dados.formulario);
  document.getElementById("imprimir").disabled = false;
  document.getElementById("imprimir").addEventListener("click", imprimir);
  document.getElementById("parar").addEventListener("click", parar);
  window.addEventListener("pagehide", fechar);
  document.body.dataset.pronto = "1";
  sondar(10000);
}

iniciar();
