// The board mirror: the board's pixels as the program paints them, from key frames and the changes
// after them (docs/remote.md describes the bytes), scaled by whole factors where they fit.
'use strict';

(function () {
  const canvas = document.getElementById('board');
  const ctx = canvas.getContext('2d', { alpha: true, willReadFrequently: true });
  const canInflate = typeof DecompressionStream === 'function';
  let frames = 0;

  // The largest whole number of screen pixels per board pixel, unless that leaves more than a fifth
  // of the room unused (a phone held upright); then the board fills the room, still unsmoothed.
  function fit() {
    if (!canvas.width || !canvas.height) return;
    const dpr = window.devicePixelRatio || 1;
    const room = Math.min(window.innerWidth * dpr / canvas.width, window.innerHeight * dpr / canvas.height);
    const whole = Math.floor(room);
    const k = whole >= 1 && whole >= 0.8 * room ? whole : room;
    canvas.style.width = (canvas.width * k / dpr) + 'px';
    canvas.style.height = (canvas.height * k / dpr) + 'px';
  }
  window.addEventListener('resize', fit);
  fit();

  function inflate(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate'));
    return new Response(stream).arrayBuffer().then(function (b) { return new Uint8Array(b); });
  }

  // Straight R, G, B, A bytes as the 32-bit words an ImageData holds on this machine.
  function words(bytes) {
    const copy = new Uint8Array(bytes.length);
    copy.set(bytes);
    return new Uint32Array(copy.buffer);
  }

  function paint(op, data) {
    const w = op.w, h = op.h;
    if (op.enc === 1) {  // copy from what the canvas holds
      const dv = new DataView(data.buffer, data.byteOffset, data.byteLength);
      ctx.putImageData(ctx.getImageData(dv.getUint16(0, true), dv.getUint16(2, true), w, h), op.x, op.y);
      return;
    }
    const img = ctx.createImageData(w, h);
    const out = new Uint32Array(img.data.buffer);
    if (op.enc === 0) {
      out.fill(words(data)[0]);
    } else if (op.enc === 2 || op.enc === 3) {
      const pal = words(op.palette);
      for (let i = 0; i < out.length; i++) out[i] = pal[data[i]];
    } else {
      img.data.set(data.subarray(0, w * h * 4));
    }
    ctx.putImageData(img, op.x, op.y);
  }

  function apply(buf) {
    const dv = new DataView(buf);
    if (dv.getUint8(0) !== 1) throw new Error('frame version');
    const key = dv.getUint8(1) & 1;
    const w = dv.getUint16(2, true), h = dv.getUint16(4, true), n = dv.getUint16(6, true);
    if (key && (canvas.width !== w || canvas.height !== h)) {
      canvas.width = w;
      canvas.height = h;
      fit();
    }
    const ops = [];
    let off = 8;
    for (let i = 0; i < n; i++) {
      const op = {
        x: dv.getUint16(off, true), y: dv.getUint16(off + 2, true),
        w: dv.getUint16(off + 4, true), h: dv.getUint16(off + 6, true), enc: dv.getUint8(off + 8),
      };
      const len = dv.getUint32(off + 10, true);
      let data = new Uint8Array(buf, off + 14, len);
      off += 14 + len;
      if (op.enc === 2 || op.enc === 3) {
        const colours = data[0] + 1;
        op.palette = data.subarray(1, 1 + colours * 4);
        data = data.subarray(1 + colours * 4);
      }
      op.data = data;
      ops.push(op);
    }
    // Inflate everything first, then paint in order: a copy reads the canvas as it stood.
    return Promise.all(ops.map(function (op) {
      return op.enc === 3 || op.enc === 5 ? inflate(op.data) : Promise.resolve(op.data);
    })).then(function (datas) {
      for (let i = 0; i < ops.length; i++) paint(ops[i], datas[i]);
      frames++;
      document.body.dataset.frames = String(frames);
    });
  }

  let chain = Promise.resolve();
  let send = null;
  function subscribe() { send({ mirror: true, inflate: canInflate }); }

  send = window.FareRemote.connect({
    onOpen: subscribe,
    onFrame: function (buf) {
      chain = chain.then(function () { return apply(buf); }).catch(function () {
        // A frame that cannot be read: start again from a whole picture.
        chain = Promise.resolve();
        subscribe();
      });
    },
  });
})();
