// The phone's side of a Gravitag seat: one socket to the game, a hello with
// the phone's token (kept in the page's storage, so a reload or a dropped
// connection wins the seat back), a press for every finger that goes down,
// and a ping every second so the game knows the phone is still there.
"use strict";
(function () {
  const code = location.pathname.split("/")[1] || "";
  const storageKey = "gravitag-token-" + code;
  const app = document.getElementById("app");
  const pad = document.getElementById("pad");
  const seatText = document.getElementById("seat");
  const hintText = document.getElementById("hint");
  const scoreText = document.getElementById("score");
  const statusText = document.getElementById("status");

  const kPingMs = 1000;
  const kRetryFirstMs = 400;
  const kRetryMostMs = 3000;

  let socket = null;
  let pingTimer = 0;
  let retryTimer = 0;
  let retryMs = kRetryFirstMs;
  let seat = -1;
  // The game said this page should not come back by itself.
  let stopped = false;

  function loadToken() {
    try { return localStorage.getItem(storageKey) || ""; } catch (e) { return ""; }
  }
  function saveToken(token) {
    try { localStorage.setItem(storageKey, token); } catch (e) { /* private mode: this page keeps it */ }
  }
  let token = loadToken();

  function show(state, status) {
    app.className = state;
    statusText.textContent = status;
  }

  function send(message) {
    if (socket && socket.readyState === WebSocket.OPEN) socket.send(JSON.stringify(message));
  }

  function connect() {
    clearTimeout(retryTimer);
    retryTimer = 0;
    if (socket && socket.readyState <= WebSocket.OPEN) return;
    const scheme = location.protocol === "https:" ? "wss://" : "ws://";
    const ws = new WebSocket(scheme + location.host + "/" + code + "/ws");
    socket = ws;
    ws.onopen = function () {
      retryMs = kRetryFirstMs;
      send(token ? { t: "hello", token: token } : { t: "hello" });
      clearInterval(pingTimer);
      pingTimer = setInterval(function () { send({ t: "ping" }); }, kPingMs);
    };
    ws.onmessage = function (event) {
      let m = null;
      try { m = JSON.parse(event.data); } catch (e) { return; }
      if (m && typeof m === "object") onMessage(m);
    };
    ws.onclose = function () {
      if (socket !== ws) return;
      clearInterval(pingTimer);
      socket = null;
      if (stopped) return;
      show(seat >= 0 ? "away" : "connecting", "Connection lost, joining again\u2026");
      retryTimer = setTimeout(connect, retryMs);
      retryMs = Math.min(kRetryMostMs, retryMs * 2);
    };
  }

  function onMessage(m) {
    if (m.t === "welcome" && typeof m.token === "string" && /^[0-9a-f]{32}$/.test(m.token)) {
      token = m.token;
      saveToken(token);
    } else if (m.t === "seat") {
      seat = Number.isInteger(m.seat) ? m.seat : -1;
      if (seat < 0) {
        seatText.textContent = "\u2026";
        hintText.textContent = "waiting for a seat";
        show("waiting", "Every seat is taken for now");
        return;
      }
      seatText.textContent = typeof m.label === "string" ? m.label.slice(0, 4) : "P" + (seat + 1);
      hintText.textContent = "tap to flip";
      if (typeof m.color === "string" && /^#[0-9a-fA-F]{6}$/.test(m.color)) {
        document.documentElement.style.setProperty("--seat", m.color);
      }
      if (Number.isInteger(m.score)) scoreText.textContent = String(m.score);
      show("seated", "Your seat is " + seatText.textContent);
    } else if (m.t === "full") {
      stopped = true;
      seatText.textContent = "Full";
      hintText.textContent = "";
      show("gone", "Every seat has a player. Reload to try again.");
    } else if (m.t === "replaced") {
      stopped = true;
      hintText.textContent = "tap to play here";
      show("gone", "This seat is open on another page.");
    }
  }

  pad.addEventListener("pointerdown", function (event) {
    event.preventDefault();
    if (stopped) {
      // Tapping a page that gave way takes the seat back here.
      stopped = false;
      connect();
      return;
    }
    if (seat < 0 || !socket || socket.readyState !== WebSocket.OPEN) return;
    send({ t: "press" });
    pad.classList.add("down");
    if (navigator.vibrate) navigator.vibrate(18);
  });
  function release() { pad.classList.remove("down"); }
  pad.addEventListener("pointerup", release);
  pad.addEventListener("pointercancel", release);
  pad.addEventListener("pointerleave", release);
  pad.addEventListener("contextmenu", function (event) { event.preventDefault(); });

  // A phone coming back from a locked screen joins again at once.
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "visible" && !stopped && !socket) connect();
  });
  window.addEventListener("online", function () { if (!stopped && !socket) connect(); });

  connect();
})();
