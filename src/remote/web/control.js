// The phone controller: the panel's buttons, the route entry, and what the board shows, kept live.
'use strict';

(function () {
  const $ = function (id) { return document.getElementById(id); };
  const cells = $('cells');
  const cellEls = [];
  for (let t = 1; t <= 50; t++) {
    const c = document.createElement('div');
    c.className = 'cell';
    const n = document.createElement('span');
    n.className = 't';
    n.textContent = String(t);
    const f = document.createElement('span');
    f.className = 'f';
    c.appendChild(n);
    c.appendChild(f);
    cells.appendChild(c);
    cellEls.push(f);
  }

  let toastTimer = 0;
  function toast(text) {
    const el = $('toast');
    el.textContent = text;
    el.hidden = false;
    clearTimeout(toastTimer);
    toastTimer = setTimeout(function () { el.hidden = true; }, 3500);
  }

  let state = null;
  function show(s) {
    state = s;
    $('route').textContent = s.route || '—';
    $('section').textContent = s.section || '—';
    $('row').textContent = s.rows > 0 ? s.row + ' / ' + s.rows : '';
    $('stop').textContent = s.stop || (s.route ? '' : '—');
    $('next').hidden = !s.next || !s.stop;
    $('flagClear').hidden = !s.clear;
    $('flagNight').hidden = !s.late_night;
    $('flagRun').hidden = !s.run;
    for (let i = 0; i < 50; i++) cellEls[i].textContent = s.cells[i] || '';
    document.querySelectorAll('[data-press]').forEach(function (b) {
      b.disabled = !s.enabled[b.dataset.press];
    });
    document.querySelector('[data-press=clear]').setAttribute('aria-pressed', String(!!s.clear));
    document.querySelector('[data-press=late_night]').setAttribute('aria-pressed', String(!!s.late_night));
    $('reset').disabled = !s.enabled.route;
    document.body.dataset.row = String(s.row);
  }

  const send = window.FareRemote.connect({
    onMessage: function (m) {
      if (m.type === 'state') show(m);
      else if (m.type === 'error') toast(m.message);
    },
  });

  document.querySelectorAll('[data-press]').forEach(function (b) {
    b.addEventListener('click', function () {
      if (!send({ press: b.dataset.press })) toast('つながっていません。');
    });
  });

  $('routeForm').addEventListener('submit', function (ev) {
    ev.preventDefault();
    const route = $('routeIn').value.trim();
    const section = $('sectionIn').value.trim();
    if (!/^[0-9]{1,5}$/.test(route) || !/^[0-9]{1,3}$/.test(section)) {
      toast('系統は 1～5 桁、区間は 1～3 桁の数字で入れてください。');
      return;
    }
    if (!send({ route: route, section: section })) toast('つながっていません。');
  });
})();
