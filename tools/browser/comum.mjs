// What the browser tests share: the system's Chromium (headless, a fresh profile for each test
// file), a tab on the form, a field typed into, and the pause every print of the stage's server
// makes at the start of its second record (--pausar-em 2), so that a stop, a reload or a closed tab
// always comes in the middle of a print, however fast the machine.
// Environment: FICHA_URL (the server), FICHA_TEMP (its temporary folder), FICHA_SAIDA (where the
// screenshots and downloads go), CHROMIUM (the browser binary).
import { after, before } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";

export const URL_ = process.env.FICHA_URL;
export const TEMP = process.env.FICHA_TEMP;
export const SAIDA = process.env.FICHA_SAIDA;
let contexto;
const perfil = fs.mkdtempSync(path.join(os.tmpdir(), "ficha-chromium-"));

before(async () => {
  contexto = await chromium.launchPersistentContext(perfil, {
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    // Chromium refuses its sandbox to root; anyone else keeps it.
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

// A new tab on the form, once the page says it is ready.
export async function abrir() {
  const pagina = await contexto.newPage();
  await pagina.goto(URL_);
  await pagina.waitForSelector("body[data-pronto='1']");
  return pagina;
}

// A code list typed into its field and left, as a person does.
export async function definir(pagina, nome, valor) {
  const entrada = pagina.locator(`.campo[data-nome='${nome}'] input[type=text]`);
  await entrada.fill(valor);
  await entrada.blur();
}

// The file the tab's print writes when it waits; polled only to know that it got there.
export async function esperarPausa(pagina) {
  const sessao = await pagina.evaluate(() => estado.sessao);
  const arquivo = path.join(TEMP, sessao, "pausa");
  for (let i = 0; i < 6000 && !fs.existsSync(arquivo); i++) await new Promise((r) => setTimeout(r, 50));
  assert.equal(fs.readFileSync(arquivo, "utf8"), "pausa 2\n");
  return arquivo;
}
// The print goes on (a print already stopped may have taken its pause file with it).
export const seguir = (arquivo) => fs.rmSync(arquivo, { force: true });
