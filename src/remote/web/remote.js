// The connection both pages share: one WebSocket to this server, opened again when it drops,
// until the server says the pairing has changed.
'use strict';

(function () {
  // The token comes once in the address (?t=…) and stays with this page alone: the tab's storage
  // belongs to this server's origin, port included, where a cookie would go to every server of the
  // host. The page's own requests and its socket carry it; the address bar and the history do not.
  const storageKey = 'fb_remote_token';
  const fromAddress = new URLSearchParams(location.search).get('t');
  let token = fromAddress;
  try {
    if (fromAddress) sessionStorage.setItem(storageKey, fromAddress);
    else token = sessionStorage.getItem(storageKey);
  } catch (e) { /* no storage: the token lives as long as the page */ }
  if (fromAddress !== null) history.replaceState(null, '', location.pathname);

  function authHeaders() {
    return token ? { Authorization: 'Bearer ' + token } : {};
  }

  const texts = {
    connecting: '接続しています…',
    ok: '接続しました',
    lost: '接続が切れました。つなぎ直しています…',
    token: 'ペアリングが変わりました。パソコンの「運行コンソール」のページ「リモート」に出ている新しい QR コードか URL から開き直してください。',
    unpaired: 'この画面は、パソコンの「運行コンソール」のページ「リモート」に出ている QR コードか URL から開いてください。',
  };

  function showStatus(kind) {
    const el = document.getElementById('status');
    if (!el) return;
    el.textContent = texts[kind];
    el.className = el.className.replace(/\b(ok|lost|token|unpaired)\b/g, '').trim() + ' ' + (kind === 'unpaired' ? 'token' : kind);
    document.body.dataset.connection = kind;
  }

  // handlers: onOpen(), onMessage(obj), onFrame(arrayBuffer). Returns send(obj) -> bool.
  function connect(handlers) {
    let ws = null;
    let wait = 500;
    let over = false;

    function retry() {
      if (over) return;
      setTimeout(open, wait);
      wait = Math.min(wait * 2, 8000);
    }

    function open() {
      showStatus(ws ? 'lost' : 'connecting');
      ws = new WebSocket((location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/ws?t=' +
                         encodeURIComponent(token));
      ws.binaryType = 'arraybuffer';
      ws.onopen = function () {
        wait = 500;
        showStatus('ok');
        if (handlers.onOpen) handlers.onOpen();
      };
      ws.onmessage = function (ev) {
        if (typeof ev.data === 'string') {
          let m;
          try { m = JSON.parse(ev.data); } catch (e) { return; }
          if (handlers.onMessage) handlers.onMessage(m);
        } else if (handlers.onFrame) {
          handlers.onFrame(ev.data);
        }
      };
      ws.onclose = function (ev) {
        if (ev.code === 4001 || ev.code === 4003) {
          over = true;
          showStatus('token');
          return;
        }
        showStatus('lost');
        // A refused handshake looks like any lost connection: ask whether the token still holds.
        fetch('/api/state', { cache: 'no-store', credentials: 'omit', headers: authHeaders() }).then(function (r) {
          if (r.status === 403) {
            over = true;
            showStatus('token');
          } else {
            retry();
          }
        }, retry);
      };
    }

    if (!token) {
      over = true;
      showStatus('unpaired');
      return function send() { return false; };
    }
    open();
    return function send(obj) {
      if (!ws || ws.readyState !== WebSocket.OPEN) return false;
      ws.send(JSON.stringify(obj));
      return true;
    };
  }

  window.FareRemote = { connect: connect, authHeaders: authHeaders };
})();
