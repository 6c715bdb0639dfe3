// Drives the quillnest-web page in the system's chromium, as a phone would.
//   node browser_driver.mjs '<JSON task>'
// The task names the pairing link and one step:
//   {"link": ..., "step": "approve", "summary": "make deploy"}
//   {"link": ..., "step": "approveCritical", "summary": "git push --force"}
//   {"link": ..., "step": "denyWithReason", "summary": ..., "reason": "..."}
//   {"link": ..., "step": "unpaired", "notice": "Dieses Gerät ist …"}
//   {"link": ..., "step": "screenshot", "cards": 3, "path": "/…/web-phone.png"}
// Exits 0 when the step is done, 1 with the reason otherwise.
import puppeteer from 'puppeteer-core';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const task = JSON.parse(process.argv[2]);
const timeout = 30000;

async function cardWithSummary(page, summary) {
  const handle = await page.waitForFunction(
    (text) => [...document.querySelectorAll('.card')].find((card) => card.querySelector('.summary').textContent === text),
    { timeout },
    summary,
  );
  return handle.asElement();
}

async function waitUntilGone(page, summary) {
  await page.waitForFunction(
    (text) => ![...document.querySelectorAll('.card .summary')].some((node) => node.textContent === text),
    { timeout },
    summary,
  );
}

const steps = {
  async approve(page) {
    const card = await cardWithSummary(page, task.summary);
    await (await card.$('button.approve')).tap();
    await waitUntilGone(page, task.summary);
  },
  // A critical request: the first tap only asks, the second one decides.
  async approveCritical(page) {
    const card = await cardWithSummary(page, task.summary);
    const decisions = [];
    page.on('request', (request) => { if (request.method() === 'POST') decisions.push(request.url()); });
    const approve = await card.$('button.approve');
    await approve.tap();
    await page.waitForFunction((button) => button.textContent === 'Kritisch – wirklich genehmigen?', { timeout }, approve);
    if (decisions.length > 0) throw new Error('the first tap already sent the decision');
    await approve.tap();
    await waitUntilGone(page, task.summary);
  },
  async denyWithReason(page) {
    const card = await cardWithSummary(page, task.summary);
    await (await card.$('button.deny-reason')).tap();
    await (await card.$('textarea')).type(task.reason);
    await (await card.$('button.deny-with-reason')).tap();
    await waitUntilGone(page, task.summary);
  },
  // A device whose token was revoked: the page says so and shows no requests.
  async unpaired(page) {
    await page.waitForFunction((text) => document.getElementById('notice').textContent === text, { timeout }, task.notice);
    if (await page.$('.card')) throw new Error('the page shows requests to a revoked device');
  },
  async screenshot(page) {
    await page.waitForFunction((count) => document.querySelectorAll('.card').length === count, { timeout }, task.cards);
    await page.screenshot({ path: task.path, fullPage: true });
  },
};

const profile = mkdtempSync(join(tmpdir(), 'quillnest-chromium-'));
const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: [
    '--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`,
  ],
});
let status = 0;
try {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('console', (message) => {
    // The revoked device's refused list shows up as a failed load; that is the point of that step.
    const refused = task.step === 'unpaired' && message.text().includes('status of 401');
    if (message.type() === 'error' && !refused) problems.push(message.text());
  });
  await page.emulate({
    viewport: { width: 360, height: 780, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
    userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile',
  });
  await page.goto(task.link, { waitUntil: 'load', timeout });
  await steps[task.step](page);
  if (problems.length > 0) throw new Error(`the page reported: ${problems.join('; ')}`);
} catch (error) {
  console.error(error.message);
  status = 1;
} finally {
  await browser.close();
  rmSync(profile, { recursive: true, force: true });
}
process.exit(status);
