// One file per record from the page: the zip choice, the download of fichas.zip with a PDF per
// record named as the command line names them, and no folder of them left on the server. The
// stage's server has no certificate, so the page offers no signing, and its prints wait at the
// start of their second record until the test lets them go on.
// Environment: as formulario.test.mjs.
import { test, after, before } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";

const URL_ = process.env.FICHA_URL;
const TEMP = process.env.FICHA_TEMP;
const SAIDA = process.env.FICHA_SAIDA;
let contexto;
const perfil = fs.mkdtempSync(path.join(os.tmpdir(), "ficha-chromium-"));

before(async () => {
  contexto = await chromium.launchPersistentContext(perfil, {
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    chromiumSandbox: process.getuid() !== 0,
    args: ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync"],
    acceptDownloads: true,
    viewport: { width: 1100, height: 1400 },
    timeout: 60000,
  });
});

after(async () => {
  if (contexto) await contexto.close();
  fs.rmSync(perfil, { recursive: true, force: true });
});

async function definir(pagina, nome, valor) {
  const entrada = pagina.locator(`.campo[data-nome='${nome}'] input[type=text]`);
  await entrada.fill(valor);
  await entrada.blur();
}

// The file the tab's print writes when it waits; removing it lets the print go on.
async function esperarPausa(pagina) {
  const sessao = await pagina.evaluate(() => estado.sessao);
  const arquivo = path.join(TEMP, sessao, "pausa");
  for (let i = 0; i < 6000 && !fs.existsSync(arquivo); i++) await new Promise((r) => setTimeout(r, 50));
  assert.equal(fs.readFileSync(arquivo, "utf8"), "pausa 2\n");
  return arquivo;
}

test("um arquivo por ficha chega como fichas.zip", async () => {
  const pagina = await contexto.newPage();
  await pagina.goto(URL_);
  await pagina.waitForSelector("body[data-pronto='1']");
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
  fs.rmSync(pausa);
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
