// The phone controller: the panel's buttons, the route entry, a search of the route library, the
// run's trips, and what the board shows, kept live.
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
  let send = null;
  function show(s) {
    // The trips are asked for again with a new route, and once its setting is over (the keypad free
    // again), when the run has read the route's timetable.
    const routeChanged = !state || state.route !== s.route || state.section !== s.section || state.rows !== s.rows ||
      state.enabled.route !== s.enabled.route;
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
    // The route box shows the board's route, unless the user is typing one.
    const typing = document.activeElement === $('routeIn') || document.activeElement === $('sectionIn');
    if (!typing && s.route) {
      $('routeIn').value = s.route;
      $('sectionIn').value = s.section || '1';
    }
    document.querySelectorAll('#found button').forEach(function (b) { b.disabled = !s.enabled.choose; });
    $('trips').disabled = !s.enabled.trip || $('trips').options.length === 0;
    if (routeChanged) send({ get: 'trips' });
  }

  // Routes found in the library for what was typed; an answer to an older text is dropped.
  function showFound(m) {
    if (m.query !== $('findIn').value) return;
    const list = $('found');
    list.textContent = '';
    m.routes.forEach(function (r) {
      const li = document.createElement('li');
      const b = document.createElement('button');
      b.type = 'button';
      b.dataset.number = String(r.number);
      b.dataset.feed = r.feed;
      const n = document.createElement('b');
      n.textContent = String(r.number);
      b.appendChild(n);
      b.appendChild(document.createTextNode((r.name || r.headsign || '') + ' ' + r.from + ' → ' + r.to));
      const more = document.createElement('small');
      more.textContent = [r.headsign && r.name ? r.headsign + '行' : '', r.agency, r.feed].filter(Boolean).join('・');
      b.appendChild(more);
      b.disabled = !(state && state.enabled.choose);
      b.addEventListener('click', function () {
        if (!send({ choose: r.number, feed: r.feed })) toast('つながっていません。');
      });
      li.appendChild(b);
      list.appendChild(li);
    });
    $('findNote').textContent = m.total === 0 ? '見つかりません。'
      : m.total > m.routes.length ? m.total + ' 件のうち ' + m.routes.length + ' 件を出しています。もう少し詳しく入れてください。'
      : '';
  }

  function showTrips(m) {
    const select = $('trips');
    select.textContent = '';
    m.trips.forEach(function (t) {
      const o = document.createElement('option');
      o.value = t.id;
      o.textContent = t.departure + ' ' + t.headsign + (t.service ? '（' + t.service + '）' : '') + (t.today ? ' ・今日' : '');
      o.selected = t.chosen;
      select.appendChild(o);
    });
    select.disabled = !(state && state.enabled.trip) || m.trips.length === 0;
    $('tripNote').textContent = m.fixed ? '時刻表がないため、一定の間隔で運行します。'
      : m.trips.length === 0 ? (state && state.route ? 'この系統には便がありません。' : '') : '';
  }

  send = window.FareRemote.connect({
    onOpen: function () { state = null; },
    onMessage: function (m) {
      if (m.type === 'state') show(m);
      else if (m.type === 'routes') showFound(m);
      else if (m.type === 'trips') showTrips(m);
      else if (m.type === 'ack' && m.command === 'trip') send({ get: 'trips' });
      else if (m.type === 'error') {
        toast(m.message);
        if (m.command === 'trip') send({ get: 'trips' });
        if (m.id === 'find') $('findNote').textContent = m.message;
      }
    },
  });

  let findTimer = 0;
  $('findIn').addEventListener('input', function () {
    clearTimeout(findTimer);
    findTimer = setTimeout(function () {
      const q = $('findIn').value;
      if (!q.trim()) {
        $('found').textContent = '';
        $('findNote').textContent = '';
        return;
      }
      send({ find: q, id: 'find' });
    }, 250);
  });

  $('trips').addEventListener('change', function () {
    if (!send({ trip: $('trips').value })) toast('つながっていません。');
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
