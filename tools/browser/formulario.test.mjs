// The form page in a real browser (the system's Chromium, headless): the observation option
// follows the history choice, a bad code list shows next to its field, two tabs print two
// companies side by side, one is stopped, the PDF downloads, and closing a tab stops its print.
// Environment: FICHA_URL (the server), FICHA_TEMP (its temporary folder), FICHA_SAIDA (where the
// screenshots and downloads go), CHROMIUM (the browser binary). The server's prints wait at the
// start of their second record until the test lets them go on (esperarPausa, seguir), so a stop or
// a closed tab always comes in the middle of a print, however fast the machine.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { SAIDA, abrir, definir, esperarPausa, seguir } from "./comum.mjs";

const marca = (pagina, nome, valor) => pagina.locator(`.campo[data-nome='${nome}'] input[value='${valor}']`);
const observacao = (pagina) => pagina.locator(".campo[data-nome='pImprimeObserv'] input");

function paginasDo(arquivo) {
  execFileSync("qpdf", ["--check", arquivo], { stdio: "ignore" });
  return Number(execFileSync("qpdf", ["--show-npages", arquivo]).toString().trim());
}

test("a observação segue a escolha dos históricos", async () => {
  const pagina = await abrir();
  await pagina.screenshot({ path: path.join(SAIDA, "formulario.png"), fullPage: true });
  await assert.doesNotReject(pagina.waitForFunction(() => !document.querySelector(".campo[data-nome='pImprimeObserv'] input").disabled));
  await marca(pagina, "pTipoCons", "9").uncheck();
  await pagina.waitForFunction(() => document.querySelector(".campo[data-nome='pImprimeObserv'] input").disabled);
  assert.equal(await observacao(pagina).isChecked(), true, "the value stays as it was");
  await pagina.screenshot({ path: path.join(SAIDA, "formulario-sem-anotacoes.png"), fullPage: true });
  await marca(pagina, "pTipoCons", "9").check();
  await pagina.waitForFunction(() => !document.querySelector(".campo[data-nome='pImprimeObserv'] input").disabled);
  await pagina.locator(".campo[data-nome='pTipoCons']").getByRole("button", { name: "Desmarcar todos" }).click();
  await pagina.waitForFunction(() => document.querySelector(".campo[data-nome='pImprimeObserv'] input").disabled);
  await marca(pagina, "pTipoCons", "9").check();
  await marca(pagina, "pTipoCons", "1").check();
  await pagina.waitForFunction(() => !document.querySelector(".campo[data-nome='pImprimeObserv'] input").disabled);
  await pagina.close();
});

test("uma lista de códigos inválida aparece ao lado do campo e nada é impresso", async () => {
  const pagina = await abrir();
  await definir(pagina, "pCodigoEmpresa", "1;x");
  const erro = pagina.locator(".campo[data-nome='pCodigoEmpresa'] .erro");
  await erro.filter({ hasText: "x" }).waitFor();
  await pagina.getByRole("button", { name: "Imprimir", exact: true }).click();
  await pagina.waitForFunction(() => document.activeElement && document.activeElement.id === "campo-pCodigoEmpresa");
  assert.equal(await pagina.locator("#andamento").isHidden(), true);
  await pagina.screenshot({ path: path.join(SAIDA, "formulario-erro.png"), fullPage: true });
  // The picker adds a company's code to the list.
  await definir(pagina, "pCodigoEmpresa", "");
  await pagina.locator(".campo[data-nome='pCodigoEmpresa'] input[type=search]").fill("Metal");
  await pagina.waitForFunction(() => document.querySelectorAll(".campo[data-nome='pCodigoEmpresa'] li").length === 1);
  await pagina.screenshot({ path: path.join(SAIDA, "formulario-busca.png"), clip: { x: 0, y: 0, width: 1100, height: 400 } });
  await pagina.locator(".campo[data-nome='pCodigoEmpresa'] li").filter({ hasText: "Metalúrgica" }).click();
  await pagina.waitForFunction(() => document.getElementById("campo-pCodigoEmpresa").value === "2");
  assert.equal(await erro.textContent(), "");
  await pagina.close();
});

test("duas abas imprimem empresas diferentes; uma é parada; o PDF é baixado", async () => {
  const a = await abrir();
  const b = await abrir();
  // Tab A waits at its second record while tab B is stopped at its own.
  await definir(a, "pCodigoEmpresa", "1;2");
  await definir(b, "pCodigoEmpresa", "3");
  await a.getByRole("button", { name: "Imprimir", exact: true }).click();
  const pausaA = await esperarPausa(a);
  await b.getByRole("button", { name: "Imprimir", exact: true }).click();
  await esperarPausa(b);
  // The bar of tab A shows its first record done and the time left.
  await a.waitForFunction(() => document.getElementById("barra").value === 1);
  assert.match(await a.locator("#contagem").textContent(), /^1 de \d+ fichas · faltam /);
  await a.screenshot({ path: path.join(SAIDA, "imprimindo.png"), fullPage: false });
  await b.getByRole("button", { name: "Parar" }).click();
  await b.waitForSelector("body[data-estado='interrompida']", { timeout: 60000 });
  assert.match(await b.locator("#resultado").textContent(), /interrompida/);
  const [parcial] = await Promise.all([b.waitForEvent("download"), b.getByRole("link", { name: "Baixar o PDF" }).click()]);
  const arquivoB = path.join(SAIDA, "parcial.pdf");
  await parcial.saveAs(arquivoB);
  assert.equal(parcial.suggestedFilename(), "fichas-parcial.pdf");
  assert.ok(paginasDo(arquivoB) > 0);

  seguir(pausaA);
  await a.waitForSelector("body[data-estado='concluida']", { timeout: 120000 });
  const feitos = Number((await a.locator("#contagem").textContent()).split(" ")[0]);
  await a.screenshot({ path: path.join(SAIDA, "concluida.png"), fullPage: true });
  const [baixado] = await Promise.all([a.waitForEvent("download"), a.getByRole("link", { name: "Baixar o PDF" }).click()]);
  const arquivoA = path.join(SAIDA, "fichas.pdf");
  await baixado.saveAs(arquivoA);
  assert.equal(baixado.suggestedFilename(), "fichas.pdf");
  const paginas = paginasDo(arquivoA);
  assert.ok(paginas >= feitos, `${paginas} pages for ${feitos} records`);
  const texto = execFileSync("pdftotext", [arquivoA, "-"], { maxBuffer: 1 << 28 }).toString();
  assert.ok(!texto.includes("Instituto Educacional Horizonte"), "tab A's PDF holds no record of tab B's company");
  await a.close();
  await b.close();
});

test("fechar a aba para a sua impressão", async () => {
  const c = await abrir();
  await c.getByRole("button", { name: "Imprimir", exact: true }).click();
  const pasta = path.dirname(await esperarPausa(c));
  // The page asks before a running print is left; the person confirms.
  c.on("dialog", (d) => d.accept());
  await c.close({ runBeforeUnload: true });
  for (let i = 0; i < 100 && fs.existsSync(pasta); i++) await new Promise((r) => setTimeout(r, 100));
  assert.equal(fs.existsSync(pasta), false, "the tab's print was stopped and its files removed");
});
