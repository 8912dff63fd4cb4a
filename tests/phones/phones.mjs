// Real browser pages as Gravitag's phones, for the tests and the benchmark
// written in C++: the game runs in the test's own process and starts this
// driver, which reads one command a line on standard input and answers each
// with one JSON line on standard output.
//
//   open N         N phones (each its own browser profile) open the join
//                  address; answers once each shows its seat: {"seats":[...]}
//   press I J ...  taps the big button of the listed phones (0-based)
//   tap I          taps phone I once and answers with the page's own time of
//                  the tap, in ms since the epoch: {"tapMs":...}
//   reload I       reloads phone I; answers once it shows its seat again
//   wrong          a new phone opens the address with a wrong join code
//   shot I PATH    a screenshot of phone I
//   resize I W H   gives phone I another viewport (landscape, say)
//   quit
//
// Environment: GRAVITAG_JOIN_URL (the join address) and GRAVITAG_CHROMIUM
// (the browser to drive; no browser is ever downloaded).
import { chromium } from "playwright-core";
import { createInterface } from "node:readline";

const joinUrl = process.env.GRAVITAG_JOIN_URL;
const executablePath = process.env.GRAVITAG_CHROMIUM || "/usr/bin/chromium";
const kSeatTimeoutMs = 15000;

function answer(object) {
  process.stdout.write(JSON.stringify(object) + "\n");
}

const browser = await chromium.launch({
  executablePath,
  headless: true,
  // A closed network: no background traffic, no updates, no sign-in.
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync"],
});
const phones = [];

async function openPhone(url) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true,
                                             deviceScaleFactor: 2 });
  const page = await context.newPage();
  const response = await page.goto(url);
  return { context, page, status: response ? response.status() : 0 };
}

async function seatOf(page) {
  await page.waitForFunction(() => document.getElementById("app").className === "seated", null, { timeout: kSeatTimeoutMs });
  return page.textContent("#seat");
}

const commands = {
  async open(count) {
    const opened = await Promise.all(Array.from({ length: Number(count) }, () => openPhone(joinUrl)));
    phones.push(...opened);
    return { seats: await Promise.all(opened.map((p) => seatOf(p.page))) };
  },
  async press(...indices) {
    await Promise.all(indices.map((i) => phones[Number(i)].page.tap("#pad")));
    return { pressed: indices.length };
  },
  async tap(index) {
    const page = phones[Number(index)].page;
    // The page's clock at its own pointerdown, read before the pad's
    // handler sends the press.
    await page.evaluate(() => {
      if (window.__taps) return;
      window.__taps = [];
      document.getElementById("pad").addEventListener("pointerdown", () => {
        window.__taps.push(performance.timeOrigin + performance.now());
      }, { capture: true });
    });
    await page.tap("#pad");
    const tapMs = await page.evaluate(() => window.__taps[window.__taps.length - 1]);
    return { tapMs };
  },
  async reload(index) {
    const page = phones[Number(index)].page;
    await page.reload();
    return { seat: await seatOf(page) };
  },
  async wrong() {
    const url = new URL(joinUrl);
    const wrongUrl = url.origin + "/WRONG234/";
    const phone = await openPhone(wrongUrl);
    // Even a page that knew the socket's address could not open it.
    const socketOpened = await phone.page.evaluate((address) => new Promise((resolve) => {
      const ws = new WebSocket(address);
      ws.onopen = () => resolve(true);
      ws.onerror = () => resolve(false);
      ws.onclose = () => resolve(false);
    }), url.origin.replace("http", "ws") + "/WRONG234/ws");
    const text = await phone.page.textContent("body");
    await phone.context.close();
    return { status: phone.status, socketOpened, text };
  },
  async shot(index, path) {
    await phones[Number(index)].page.screenshot({ path });
    return { saved: path };
  },
  async resize(index, width, height) {
    await phones[Number(index)].page.setViewportSize({ width: Number(width), height: Number(height) });
    return { resized: true };
  },
};

const lines = createInterface({ input: process.stdin });
for await (const line of lines) {
  const [name, ...args] = line.trim().split(/\s+/);
  if (!name) continue;
  if (name === "quit") break;
  try {
    if (!commands[name]) throw new Error("unknown command " + name);
    answer(await commands[name](...args));
  } catch (error) {
    answer({ error: String(error && error.message ? error.message : error) });
  }
}
await browser.close();
