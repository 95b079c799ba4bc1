// One file per record from the page: the zip choice, the download of fichas.zip with a PDF per
// record named as the command line names them, and no folder of them left on the server. The
// stage's server has no certificate, so the page offers no signing, and its prints wait at the
// start of their second record until the test lets them go on.
// Environment: as formulario.test.mjs.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { TEMP, SAIDA, abrir, definir, esperarPausa, seguir } from "./comum.mjs";

test("um arquivo por ficha chega como fichas.zip", async () => {
  const pagina = await abrir();
  const zip = pagina.getByLabel("Um arquivo por ficha (zip)");
  assert.equal(await zip.isChecked(), false, "one PDF unless asked");
  assert.equal(await pagina.locator("#caixa-assinar").isHidden(), true, "no certificate, no signing");
  await definir(pagina, "pCodigoEmpresa", "1");
  await definir(pagina, "pCodigoFuncContr", "1-3");
  await pagina.locator("#previa[data-fichas='3']").waitFor();
  await zip.check();
  await pagina.getByRole("button", { name: "Imprimir", exact: true }).click();
  // The choice of file is locked with the form while it prints.
  const pausa = await esperarPausa(pagina);
  await pagina.waitForFunction(() => document.getElementById("zip").matches(":disabled"));
  seguir(pausa);
  await pagina.waitForSelector("body[data-estado='concluida']", { timeout: 120000 });
  assert.match(await pagina.locator("#resultado").textContent(), /3 fichas, uma por arquivo no zip/);
  assert.equal(await pagina.getByRole("link", { name: "Baixar o PDF" }).isHidden(), true);
  assert.equal(await pagina.locator("#visualizador").isHidden(), true, "a zip is not shown in the page");
  await pagina.screenshot({ path: path.join(SAIDA, "zip.png"), fullPage: false });
  const [baixado] = await Promise.all([pagina.waitForEvent("download"),
    pagina.getByRole("link", { name: "Baixar as fichas (zip)" }).click()]);
  assert.equal(baixado.suggestedFilename(), "fichas.zip");
  const arquivo = path.join(SAIDA, "fichas.zip");
  await baixado.saveAs(arquivo);
  const nomes = execFileSync("unzip", ["-Z1", arquivo]).toString().trim().split("\n");
  assert.equal(nomes.length, 3, nomes.join(", "));
  const pasta = fs.mkdtempSync(path.join(os.tmpdir(), "ficha-zip-"));
  try {
    execFileSync("unzip", ["-q", arquivo, "-d", pasta]);
    for (const [i, nome] of nomes.entries()) {
      assert.match(nome, new RegExp(`^1-${i + 1}-[A-Za-z0-9_]+\\.pdf$`));
      execFileSync("qpdf", ["--check", path.join(pasta, nome)], { stdio: "ignore" });
    }
  } finally {
    fs.rmSync(pasta, { recursive: true, force: true });
  }
  // The records' folder went into the zip; only the zip stays, until the session ends.
  const sessao = await pagina.evaluate(() => estado.sessao);
  const restos = fs.readdirSync(path.join(TEMP, sessao));
  assert.deepEqual(restos.filter((n) => n.startsWith("fichas")), ["fichas-1.zip"]);
  // A reload finds the choice of file and the zip.
  await pagina.reload();
  await pagina.waitForSelector("body[data-pronto='1']");
  assert.equal(await zip.isChecked(), true);
  assert.equal(await pagina.getByRole("link", { name: "Baixar as fichas (zip)" }).isVisible(), true);
  await pagina.close();
});
