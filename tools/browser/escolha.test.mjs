// The choice of people and a page that survives, in a real browser (the system's Chromium,
// headless): a contract chosen by name prints only that person, the count shown before Imprimir
// is what is printed, a reload during a print takes it back with its PDF, an edit that found no
// server is sent again on request, and the search lists work from the keyboard. Screenshots at
// 1,100 and 375 pixels wide. Environment as for formulario.test.mjs.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import path from "node:path";
import { SAIDA, abrir, definir, esperarPausa, seguir } from "./comum.mjs";

const campo = (pagina, nome) => pagina.locator(`.campo[data-nome='${nome}']`);
const busca = (pagina, nome) => campo(pagina, nome).locator("input[type=search]");
const travado = (pagina) => campo(pagina, "pCodigoEmpresa").locator("input[type=text]").isDisabled();
const imprimir = (pagina) => pagina.getByRole("button", { name: "Imprimir", exact: true });

// The server's own answer, asked from the page with its session.
const doServidor = (pagina, caminho) => pagina.evaluate((c) => api(c).then((r) => r.dados), caminho);

async function previa(pagina) {
  await pagina.waitForFunction(() => document.getElementById("previa").textContent !== "");
  return pagina.locator("#previa").textContent();
}

async function baixar(pagina, nome) {
  const [arquivo] = await Promise.all([pagina.waitForEvent("download"), pagina.getByRole("link", { name: "Baixar o PDF" }).click()]);
  const destino = path.join(SAIDA, nome);
  await arquivo.saveAs(destino);
  execFileSync("qpdf", ["--check", destino], { stdio: "ignore" });
  return destino;
}

const texto = (pdf) => execFileSync("pdftotext", [pdf, "-"], { maxBuffer: 1 << 28 }).toString();

test("um contrato escolhido pelo nome imprime só aquela pessoa", async () => {
  const pagina = await abrir();
  // Someone of company 3 whose contract number also exists in another company.
  const deTodas = (await doServidor(pagina, "contratos?busca=")).itens;
  const daTres = (await doServidor(pagina, "contratos?busca=&empresas=3")).itens;
  const pessoa = daTres.find(([, k]) => deTodas.some(([e, k2]) => e !== "3" && k2 === k));
  assert.ok(pessoa, "a contract of company 3 with a namesake number elsewhere");
  const [, contrato, nome] = pessoa;
  await busca(pagina, "pCodigoFuncContr").fill(nome);
  const opcao = campo(pagina, "pCodigoFuncContr").getByRole("option", { name: `${nome} – contrato ${contrato}, empresa 3` });
  await opcao.waitFor();
  await pagina.screenshot({ path: path.join(SAIDA, "escolha-lista-1100.png"), fullPage: false });
  await opcao.click();
  const chip = campo(pagina, "pCodigoFuncContr").locator("li.ficha", { hasText: nome });
  await chip.waitFor();
  assert.equal(await campo(pagina, "pCodigoFuncContr").locator("input[type=text]").inputValue(), "", "no bare number is typed for the person");
  assert.equal(await campo(pagina, "pCodigoEmpresa").locator("input[type=text]").inputValue(), "");
  await pagina.waitForFunction(() => document.getElementById("previa").textContent === "Esta escolha imprime 1 ficha.");
  await busca(pagina, "pCodigoFuncContr").blur();
  await pagina.screenshot({ path: path.join(SAIDA, "escolha-1100.png"), fullPage: true });
  await imprimir(pagina).click();
  await pagina.waitForSelector("body[data-estado='concluida']", { timeout: 60000 });
  assert.match(await pagina.locator("#resultado").textContent(), /concluída: 1 ficha\./);
  const conteudo = texto(await baixar(pagina, "escolhida.pdf"));
  assert.ok(conteudo.includes(nome), "the chosen person's record");
  for (const [e, k, outro] of deTodas) if (k === contrato && e !== "3") assert.ok(!conteudo.includes(outro), `not ${outro} of company ${e}`);
  // Taken out with its own button, the choice is empty again: every record.
  await chip.getByRole("button", { name: `Tirar ${nome}` }).click();
  await chip.waitFor({ state: "detached" });
  await pagina.waitForFunction(() => /imprime \d{3,} fichas/.test(document.getElementById("previa").textContent));
  await pagina.close();
});

test("a contagem antes de imprimir é a da impressão; empresa que não existe é dita no campo", async () => {
  const pagina = await abrir();
  await definir(pagina, "pCodigoEmpresa", "3;99");
  const erro = campo(pagina, "pCodigoEmpresa").locator(".erro");
  await erro.filter({ hasText: "Não há empresa com o código 99" }).waitFor();
  const entrada = campo(pagina, "pCodigoEmpresa").locator("input[type=text]");
  assert.equal(await entrada.getAttribute("aria-invalid"), "true");
  assert.match(await entrada.getAttribute("aria-describedby"), /erro-pCodigoEmpresa/);
  assert.equal(await previa(pagina), "Corrija a escolha para imprimir.");
  await pagina.screenshot({ path: path.join(SAIDA, "contagem-erro-1100.png"), fullPage: true });
  await imprimir(pagina).click();
  await pagina.locator("#resultado").filter({ hasText: "corrigir" }).waitFor();
  assert.equal(await pagina.locator("#andamento").isHidden(), true, "nothing printed");
  await definir(pagina, "pCodigoEmpresa", "3");
  await definir(pagina, "pCodigoFuncContr", "1-8");
  await pagina.waitForFunction(() => /^Esta escolha imprime \d+ fichas?\.$/.test(document.getElementById("previa").textContent));
  assert.equal(await entrada.getAttribute("aria-invalid"), null);
  await campo(pagina, "pCodigoEmpresa").locator("li.ficha", { hasText: "3 – " }).waitFor();
  const contadas = Number(await pagina.locator("#previa").getAttribute("data-fichas"));
  assert.ok(contadas > 1);
  await imprimir(pagina).click();
  seguir(await esperarPausa(pagina));
  await pagina.waitForSelector("body[data-estado='concluida']", { timeout: 60000 });
  assert.equal(Number((await pagina.locator("#contagem").textContent()).split(" ")[0]), contadas);
  await pagina.close();
});

test("recarregar durante a impressão retoma a impressão e o seu PDF", async () => {
  const pagina = await abrir();
  const dialogos = [];
  pagina.on("dialog", (d) => {
    dialogos.push(d.type());
    d.accept();
  });
  // Every record; the reload comes while the print waits at its second.
  await imprimir(pagina).click();
  const pausa = await esperarPausa(pagina);
  await pagina.waitForFunction(() => document.getElementById("barra").value > 0, null, { polling: 20 });
  const sessao = await pagina.evaluate(() => estado.sessao);
  assert.equal(await travado(pagina), true, "the form is locked while it prints");
  await pagina.reload();
  await pagina.waitForSelector("body[data-pronto='1']");
  assert.ok(dialogos.includes("beforeunload"), "leaving a running print asks first");
  assert.equal(await pagina.evaluate(() => estado.sessao), sessao, "the same session");
  assert.equal(await pagina.evaluate(() => document.body.dataset.estado), "imprimindo", "the print taken back, still at work");
  assert.equal(await travado(pagina), true);
  await pagina.getByRole("button", { name: "Parar" }).click();
  seguir(pausa);
  await pagina.waitForSelector("body[data-estado='interrompida']", { timeout: 60000 });
  assert.equal(await travado(pagina), false, "unlocked once the print ended");
  const pdf = await baixar(pagina, "retomada.pdf");
  assert.ok(Number(execFileSync("qpdf", ["--show-npages", pdf]).toString()) > 0);
  await pagina.close();
});

test("uma alteração que não chegou ao servidor é enviada de novo", async () => {
  const pagina = await abrir();
  let falhas = 0;
  await pagina.route("**/evento", (rota) => {
    if (falhas++ === 0) return rota.abort("connectionrefused");
    return rota.continue();
  });
  await definir(pagina, "pCodigoEmpresa", "2");
  await pagina.locator("#resultado").filter({ hasText: "Sem conexão" }).waitFor();
  const tentar = pagina.getByRole("button", { name: "Tentar de novo" });
  assert.equal(await tentar.isVisible(), true);
  await pagina.screenshot({ path: path.join(SAIDA, "sem-conexao-1100.png"), fullPage: false });
  // The next edit waits behind the failed one and leaves after it, in order.
  await definir(pagina, "pCodigoFuncContr", "1-3");
  await tentar.click();
  await tentar.waitFor({ state: "hidden" });
  await pagina.waitForFunction(() => /^Esta escolha imprime \d+ fichas?\.$/.test(document.getElementById("previa").textContent));
  const formulario = await doServidor(pagina, "formulario");
  const valores = Object.fromEntries(formulario.grupos.flatMap((g) => g.campos).map((c) => [c.nome, c.valor]));
  assert.equal(valores.pCodigoEmpresa, "2");
  assert.equal(valores.pCodigoFuncContr, "1-3");
  await pagina.unroute("**/evento");
  await pagina.close();
});

test("as listas de busca pelo teclado", async () => {
  const pagina = await abrir();
  const empresas = busca(pagina, "pCodigoEmpresa");
  await empresas.focus();
  await pagina.keyboard.type("a");
  await campo(pagina, "pCodigoEmpresa").getByRole("option").first().waitFor();
  assert.equal(await empresas.getAttribute("aria-expanded"), "true");
  await pagina.keyboard.press("ArrowDown");
  await pagina.keyboard.press("ArrowDown");
  const marcada = await empresas.getAttribute("aria-activedescendant");
  assert.ok(marcada, "an option is marked");
  const escolhida = await pagina.locator(`#${marcada}`).textContent();
  await pagina.keyboard.press("Enter");
  const codigo = escolhida.split(" – ")[0];
  await pagina.waitForFunction((c) => document.getElementById("campo-pCodigoEmpresa").value === c, codigo);
  await campo(pagina, "pCodigoEmpresa").locator("li.ficha", { hasText: escolhida }).waitFor();
  await pagina.keyboard.press("Escape");
  assert.equal(await empresas.getAttribute("aria-expanded"), "false");
  assert.equal(await campo(pagina, "pCodigoEmpresa").getByRole("option").count(), 0);

  // A person, by the keyboard only; the list says when it shows only part of what it found.
  const contratos = busca(pagina, "pCodigoFuncContr");
  await contratos.focus();
  await pagina.keyboard.type("a");
  await campo(pagina, "pCodigoFuncContr").locator(".mais").filter({ hasText: "mais resultados" }).waitFor();
  await pagina.keyboard.press("ArrowDown");
  await pagina.keyboard.press("Enter");
  const chip = campo(pagina, "pCodigoFuncContr").locator("li.ficha");
  await chip.waitFor();
  await pagina.waitForFunction(() => /^Esta escolha imprime \d+ fichas?\.$/.test(document.getElementById("previa").textContent));
  await pagina.screenshot({ path: path.join(SAIDA, "teclado-1100.png"), fullPage: false });
  // Tab leaves the list for the chip's button, which takes it out.
  await pagina.keyboard.press("Escape");
  await pagina.keyboard.press("Tab");
  assert.equal(await pagina.evaluate(() => document.activeElement.className), "tirar");
  await pagina.keyboard.press("Enter");
  await chip.waitFor({ state: "detached" });

  // The three pairs of buttons say which list they mark.
  const nomes = await pagina.getByRole("button", { name: /^Marcar todos/ }).evaluateAll((bs) => bs.map((b) => b.getAttribute("aria-label")));
  assert.equal(new Set(nomes).size, nomes.length, nomes.join(" | "));
  await pagina.close();
});

test("telas de 375 pixels", async () => {
  const pagina = await abrir();
  await pagina.setViewportSize({ width: 375, height: 800 });
  await definir(pagina, "pCodigoEmpresa", "1;3");
  await campo(pagina, "pCodigoEmpresa").locator("li.ficha").nth(1).waitFor();
  await previa(pagina);
  await pagina.screenshot({ path: path.join(SAIDA, "formulario-375.png"), fullPage: true });
  const largura = await pagina.evaluate(() => document.documentElement.scrollWidth);
  assert.ok(largura <= 375, `the page fits (${largura} px)`);
  await pagina.close();
});
