// The browser side of the web backend (web_backend.cpp calls these through
// EM_JS): canvas 2D drawing, WebAudio, pointer and key input, and the bridge
// to the hosting page. Loaded before the program (--pre-js); it reads the
// canvas from Module.canvas.
Module.er = (function () {
  "use strict";
  const er = {};
  let ctx = null;
  let layout = { w: 1, h: 1, vx: 0, vy: 0, vw: 1, vh: 1 };
  const capture = document.createElement("canvas");
  const images = []; // by image id: {el, url, ready, tints}
  const events = []; // [kind, clientX, clientY]
  const pageCalls = [];

  function canvas() {
    return Module.canvas;
  }
  function colour(r, g, b) {
    return "rgb(" + Math.round(r * 255) + "," + Math.round(g * 255) + "," + Math.round(b * 255) + ")";
  }

  // ---- layout and frames --------------------------------------------------------------------
  er.layout = function (aspect) {
    const c = canvas();
    const dpr = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round((c.clientWidth || c.width) * dpr));
    const h = Math.max(1, Math.round((c.clientHeight || c.height) * dpr));
    if (c.width !== w) c.width = w;
    if (c.height !== h) c.height = h;
    let vw = w, vh = Math.round(w / aspect);
    if (vh > h) {
      vh = h;
      vw = Math.round(h * aspect);
    }
    layout = { w: w, h: h, vx: Math.floor((w - vw) / 2), vy: Math.floor((h - vh) / 2), vw: Math.max(vw, 1), vh: Math.max(vh, 1) };
    return layout;
  };

  let screen = { x0: 0, y0: 0, x1: 1, y1: 1 }; // the canvas's letter-box this frame
  function clipToScreen() {
    ctx.beginPath();
    ctx.rect(screen.x0, screen.y0, screen.x1 - screen.x0, screen.y1 - screen.y0);
    ctx.clip();
  }

  er.beginFrame = function (r, g, b, x0, y0, x1, y1) {
    screen = { x0: x0, y0: y0, x1: x1, y1: y1 };
    ctx = ctx || canvas().getContext("2d", { alpha: false });
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.fillStyle = "#000"; // the letter-box bars
    ctx.fillRect(0, 0, layout.w, layout.h);
    ctx.save();
    clipToScreen(); // nothing is drawn in the bars
    ctx.fillStyle = colour(r, g, b);
    ctx.fillRect(x0, y0, x1 - x0, y1 - y0);
  };

  er.clip = function (mode, x0, y0, x1, y1) {
    ctx.restore();
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    clipToScreen();
    if (mode === 1) {
      ctx.beginPath();
      ctx.rect(x0, y0, Math.max(0, x1 - x0), Math.max(0, y1 - y0));
      ctx.clip();
    } else if (mode === 2) {
      ctx.beginPath();
      ctx.rect(0, 0, layout.w, layout.h);
      ctx.rect(x0, y0, Math.max(0, x1 - x0), Math.max(0, y1 - y0));
      ctx.clip("evenodd");
    }
  };

  // The last frames' own work in milliseconds (poll to present), for benchmarks,
  // and the game's clock at the last frame drawn (seconds of play: the sum of
  // the frames' steps, which lags the page's clock when frames are slow).
  er.frameMs = [];
  er.gameTime = 0;
  er.endFrame = function (wantCapture, frameMs, gameTime) {
    ctx.restore();
    er.gameTime = gameTime;
    er.frameMs.push(frameMs);
    if (er.frameMs.length > 600) er.frameMs.shift();
    if (wantCapture) {
      capture.width = layout.vw;
      capture.height = layout.vh;
      capture.getContext("2d").drawImage(canvas(), layout.vx, layout.vy, layout.vw, layout.vh, 0, 0, layout.vw, layout.vh);
    }
    er.frames = (er.frames || 0) + 1;
    if (er.frames === 1) {
      er.notReadyInFirstFrame = er.notReady || 0;
      if (held) Module.pauseMainLoop();
      if (Module.onFirstFrame) Module.onFirstFrame();
    }
  };

  // The page holds the game still while it shows a page of its own over it
  // (the request to turn the phone): no frames, no sound.
  let held = false;
  er.hold = function (on) {
    if (held === !!on) return;
    held = !!on;
    if (er.frames > 0) {
      if (held) Module.pauseMainLoop();
      else Module.resumeMainLoop();
    }
    applyAudioState();
  };

  function place(cx, cy, angle, mirrored, a) {
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.translate(cx, cy);
    if (angle) ctx.rotate(angle);
    if (mirrored) ctx.scale(-1, 1);
    ctx.globalAlpha = Math.min(1, Math.max(0, a));
  }

  // An image multiplied by a colour, made once per colour.
  function tinted(entry, r, g, b) {
    const key = colour(r, g, b);
    let t = entry.tints.get(key);
    if (t) return t;
    t = document.createElement("canvas");
    t.width = Math.max(1, entry.el.naturalWidth || entry.el.width);
    t.height = Math.max(1, entry.el.naturalHeight || entry.el.height);
    const c = t.getContext("2d");
    c.drawImage(entry.el, 0, 0, t.width, t.height);
    c.globalCompositeOperation = "multiply";
    c.fillStyle = key;
    c.fillRect(0, 0, t.width, t.height);
    c.globalCompositeOperation = "destination-in";
    c.drawImage(entry.el, 0, 0, t.width, t.height);
    entry.tints.set(key, t);
    return t;
  }

  er.drawImage = function (image, cx, cy, w, h, angle, mirrored, r, g, b, a) {
    place(cx, cy, angle, mirrored, a);
    if (image === -1) {
      ctx.fillStyle = colour(r, g, b);
      ctx.fillRect(-w / 2, -h / 2, w, h);
      return;
    }
    if (image === -2) {
      if (capture.width > 0) ctx.drawImage(capture, -w / 2, -h / 2, w, h);
      return;
    }
    const entry = images[image];
    if (!entry) return;
    if (!entry.ready) {
      er.notReady = (er.notReady || 0) + 1; // pictures left out of a frame, for the tests
      return startDecoding(entry);
    }
    const plain = r > 0.999 && g > 0.999 && b > 0.999;
    ctx.drawImage(plain ? entry.el : tinted(entry, r, g, b), -w / 2, -h / 2, w, h);
  };

  function wrap(text, width) {
    const out = [];
    for (const paragraph of text.split("\n")) {
      if (!(width > 0)) {
        out.push(paragraph);
        continue;
      }
      let line = "";
      for (const word of paragraph.split(" ")) {
        const next = line ? line + " " + word : word;
        if (line && ctx.measureText(next).width > width) {
          out.push(line);
          line = word;
        } else {
          line = next;
        }
      }
      out.push(line);
    }
    return out;
  }

  er.drawText = function (text, cx, cy, boxW, angle, px, align, r, g, b, a) {
    place(cx, cy, angle, false, a);
    ctx.font = px + 'px "DejaVu Sans", Verdana, sans-serif';
    ctx.fillStyle = colour(r, g, b);
    ctx.textBaseline = "middle";
    ctx.textAlign = align === 0 ? "left" : align === 2 ? "right" : "center";
    const x = align === 0 ? -boxW / 2 : align === 2 ? boxW / 2 : 0;
    const lines = wrap(text, boxW >= px ? boxW : 0);
    const lh = px * 1.17;
    let y = -(lines.length * lh) / 2 + lh / 2;
    for (const line of lines) {
      ctx.fillText(line, x, y);
      y += lh;
    }
  };

  // ---- resources --------------------------------------------------------------------------
  // The pictures of the packed assets are decoded by the browser from the
  // files, each once (er.preload starts them all before the program). A
  // picture is drawn from the frame its decoding ends; the page starts the
  // program once those of the opening screen are there (all of them for a
  // scripted run, which plays many frames without yielding).
  const pictures = new Map(); // path -> {el, url, ready, tints, done}
  // The picture's entry; its decoding starts now unless `later`, then at
  // its first drawing or when er.preload's all() asks.
  function picture(path, later) {
    let entry = pictures.get(path);
    if (!entry) {
      entry = { el: new Image(), url: "", ready: false, tints: new Map(), done: null, path: path };
      pictures.set(path, entry);
    }
    if (!later) startDecoding(entry);
    return entry;
  }
  function startDecoding(entry) {
    if (entry.done) return;
    const path = entry.path;
    try {
      const type = /\.svg$/i.test(path) ? "image/svg+xml" : "image/png";
      entry.url = URL.createObjectURL(new Blob([FS.readFile(path)], { type: type }));
      entry.el.src = entry.url;
      entry.done = entry.el.decode().then(
        () => (entry.ready = true),
        () => console.warn("image " + path + " does not decode")
      );
    } catch (e) {
      console.warn("image " + path + ": " + e);
      entry.done = Promise.resolve();
    }
  }

  // The names of the pictures that the scene's objects active at the start
  // name anywhere in their settings (sprites, images, the scripts' picks):
  // what the opening screen can show.
  function openingPictures(scene) {
    const wanted = new Set();
    function strings(v) {
      if (typeof v === "string") {
        if (Object.prototype.hasOwnProperty.call(scene.images, v)) wanted.add(v);
      } else if (Array.isArray(v)) v.forEach(strings);
      else if (v && typeof v === "object") for (const k of Object.keys(v)) if (k !== "children") strings(v[k]);
    }
    (function walk(objects) {
      for (const o of objects || []) {
        if (!o || o.active === false) continue;
        strings(o);
        walk(o.children);
      }
    })(scene.objects);
    return wanted;
  }

  // Starts decoding the pictures under `folder` that the opening screen
  // shows; returns {opening, all}: the promise of those, and a function that
  // decodes every other picture and sound there and returns its promise
  // (all(true): everything at once, for a page that waits for it).
  er.preload = function (folder, scenePath) {
    const files = [];
    (function walk(dir) {
      for (const name of FS.readdir(dir)) {
        if (name === "." || name === "..") continue;
        const path = dir + "/" + name;
        if (FS.isDir(FS.stat(path).mode)) walk(path);
        else files.push(path);
      }
    })(folder);
    let opening = new Set();
    try {
      const scene = JSON.parse(new TextDecoder().decode(FS.readFile(scenePath)));
      const base = scenePath.replace(/[^/]*$/, "");
      for (const name of openingPictures(scene)) opening.add(base + scene.images[name]);
    } catch (e) {
      opening = new Set(files); // the program reports a broken scene itself
    }
    // The opening screen's pictures now; the rest when asked (once the
    // opening screen is up), so they do not hold it up.
    const start = (path) => (/\.(svg|png)$/i.test(path) ? picture(path).done : /\.ogg$/i.test(path) ? sound(path).done : null);
    const first = Promise.all(files.filter((p) => opening.has(p)).map(start));
    // The sounds all at once (the browser decodes them off the page's own
    // thread), then the pictures one at a time, each when the page is idle:
    // decoding a picture is the page's own work, and the player's first
    // presses must not wait behind a hundred of them. A page that waits for
    // everything before it starts (a scripted run) asks for all at once.
    const idle = () => new Promise((done) => (window.requestIdleCallback ? requestIdleCallback(() => done(), { timeout: 1000 }) : setTimeout(done, 16)));
    const inTurn = (paths) => paths.reduce((chain, path) => chain.then(idle).then(() => start(path)), Promise.resolve());
    let rest = null;
    const all = (atOnce) =>
      (rest =
        rest ||
        first.then(() => {
          const others = files.filter((p) => !opening.has(p));
          const pictures = others.filter((p) => !/\.ogg$/i.test(p));
          const sounds = others.filter((p) => /\.ogg$/i.test(p)).map(start);
          return Promise.all([...sounds, atOnce ? Promise.all(pictures.map(start)) : inTurn(pictures)]);
        }));
    return { opening: first, all: all };
  };

  er.loadImage = function (id, path) {
    images[id] = picture(path, true);
  };

  er.imagesReady = function () {
    return images.every(function (e) {
      return !e || e.ready;
    });
  };

  er.savePng = function (path, w, h) {
    try {
      const shot = document.createElement("canvas");
      shot.width = w;
      shot.height = h;
      shot.getContext("2d").drawImage(canvas(), layout.vx, layout.vy, layout.vw, layout.vh, 0, 0, w, h);
      const data = atob(shot.toDataURL("image/png").split(",")[1]);
      const bytes = new Uint8Array(data.length);
      for (let i = 0; i < data.length; ++i) bytes[i] = data.charCodeAt(i);
      FS.writeFile(path, bytes);
      return 1;
    } catch (e) {
      console.warn("screenshot " + path + ": " + e);
      return 0;
    }
  };

  er.setCursor = function (image, hx, hy) {
    const entry = images[image];
    canvas().style.cursor = entry && entry.url ? "url(" + entry.url + ") " + Math.round(hx) + " " + Math.round(hy) + ", auto" : "default";
  };

  // ---- sound --------------------------------------------------------------------------------
  // The sounds are Ogg files (Vorbis or Opus), decoded by the browser into
  // WebAudio buffers, each once (er.preload starts those of the packed
  // assets). A sound asked for while it is still decoding starts when it is
  // decoded, unless it was stopped meanwhile.
  let audio = null;
  let gamePaused = false; // the game paused all sound output
  const sounds = new Map(); // path -> {buffer, state: 0 decoding, 1 decoded, -1 does not decode, done, waiting}
  const soundOf = []; // by sound id
  const playing = []; // by player: {source, ended} or a waiting {waiting: true, ended}
  function audioContext() {
    if (!audio && (window.AudioContext || window.webkitAudioContext))
      audio = new (window.AudioContext || window.webkitAudioContext)();
    return audio;
  }
  function sound(path) {
    let entry = sounds.get(path);
    if (entry) return entry;
    entry = { buffer: null, state: 0, done: null, waiting: [] };
    sounds.set(path, entry);
    const failed = () => {
      entry.state = -1;
      entry.waiting = [];
    };
    try {
      const a = audioContext();
      if (!a) throw new Error("this browser has no WebAudio");
      const bytes = FS.readFile(path);
      entry.done = a.decodeAudioData(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength)).then((buffer) => {
        entry.buffer = buffer;
        entry.state = 1;
        const waiting = entry.waiting;
        entry.waiting = [];
        for (const start of waiting) start();
      }, failed);
    } catch (e) {
      failed();
      entry.done = Promise.resolve();
    }
    return entry;
  }
  // Returns the sound's state at once: 1 decoded, -1 does not decode, 0 decoding.
  er.audioLoad = function (id, path) {
    soundOf[id] = sound(path);
    return soundOf[id].state;
  };
  er.audioState = function (id) {
    return soundOf[id] ? soundOf[id].state : -1;
  };
  er.audioSeconds = function (id) {
    return soundOf[id] && soundOf[id].buffer ? soundOf[id].buffer.duration : 0;
  };
  function applyAudioState() {
    if (!audio) return;
    if (held || gamePaused) audio.suspend();
    else if (er.gestured) audio.resume();
  }
  er.audioStop = function (player) {
    const p = playing[player];
    if (p && !p.ended) {
      p.ended = true;
      try {
        if (p.source) p.source.stop();
      } catch (e) {}
    }
  };
  // Returns 1 when a WebAudio source started, 2 when it starts once its
  // sound is decoded, 0 when it cannot.
  er.audioPlay = function (player, id, volume, pitch, loop) {
    er.audioStop(player);
    const a = audioContext();
    const entry = soundOf[id];
    if (!a || !entry || entry.state < 0) return 0;
    if (entry.state === 0) {
      const p = { waiting: true, ended: false };
      playing[player] = p;
      entry.waiting.push(() => {
        if (!p.ended && playing[player] === p) er.audioPlay(player, id, volume, pitch, loop);
      });
      return 2;
    }
    const source = a.createBufferSource();
    source.buffer = entry.buffer;
    source.playbackRate.value = pitch > 0 ? pitch : 1;
    source.loop = !!loop;
    const gain = a.createGain();
    gain.gain.value = volume;
    source.connect(gain).connect(a.destination);
    const p = { source: source, ended: false };
    source.onended = function () {
      p.ended = true;
    };
    playing[player] = p;
    source.start();
    return 1;
  };
  er.audioPlaying = function (id) {
    const p = playing[id];
    return !!p && !p.ended;
  };
  er.audioPause = function (paused) {
    gamePaused = !!paused;
    audioContext();
    applyAudioState();
  };

  // ---- input ------------------------------------------------------------------------------
  er.attach = function (c) {
    c.style.touchAction = "none";
    function push(kind, e) {
      const r = c.getBoundingClientRect();
      events.push([kind, e.clientX - r.left, e.clientY - r.top]);
    }
    c.addEventListener("pointerdown", function (e) {
      if (!e.isPrimary || e.button > 0) return;
      // Browsers start sound only after the player's first gesture (and
      // sound the game paused stays paused).
      er.gestured = true;
      audioContext();
      applyAudioState();
      if (c.setPointerCapture) c.setPointerCapture(e.pointerId);
      push(2, e);
      e.preventDefault();
    });
    c.addEventListener("pointermove", function (e) {
      if (e.isPrimary) push(1, e);
    });
    c.addEventListener("pointerup", function (e) {
      if (e.isPrimary && e.button <= 0) push(3, e);
    });
    c.addEventListener("pointercancel", function (e) {
      if (e.isPrimary) push(3, e);
    });
    // The focus keys (numbered as er_next_event says); the page neither
    // scrolls nor moves its own focus with them while the game has them.
    const focusKeys = { ArrowLeft: 12, ArrowRight: 13, ArrowUp: 14, ArrowDown: 15, Enter: 16, Backspace: 17 };
    window.addEventListener("keydown", function (e) {
      if (e.key === "Escape" && !e.repeat) events.push([4, 0, 0]);
      if (e.key === " " && !e.repeat) events.push([6, 0, 0]);
      let kind = 0;
      if (e.key === "Tab") kind = e.shiftKey ? 11 : 10;
      else if (focusKeys[e.key] && (!e.repeat || e.key.indexOf("Arrow") === 0)) kind = focusKeys[e.key];
      if (kind) {
        events.push([kind, 0, 0]);
        e.preventDefault();
      }
      if (e.key === " ") e.preventDefault();
    });
    // Gamepads (the browser's Gamepad API): pads plugged in or pulled out
    // while the page is open are read as they come, each frame.
    window.addEventListener("gamepadconnected", function (e) {
      pads.set(e.gamepad.index, { buttons: [], x: 0, y: 0 });
    });
    window.addEventListener("gamepaddisconnected", function (e) {
      pads.delete(e.gamepad.index);
    });
    // The back gesture leaves a history entry the page put there: it is the
    // game's back key, and the entry is put back for the next one.
    history.pushState({ game: true }, "");
    window.addEventListener("popstate", function () {
      events.push([5, 0, 0]);
      history.pushState({ game: true }, "");
    });
  };

  // Each frame: a button that went down, or the left stick leaving the
  // middle, becomes the key event it stands for. Standard mapping: 0 A
  // (Enter), 1 B (Backspace), 3 Y (space), 9 Start (escape), 12-15 the d-pad.
  const pads = new Map();
  const padButtons = { 0: 16, 1: 17, 3: 6, 9: 4, 12: 14, 13: 15, 14: 12, 15: 13 };
  function stickSide(v, edge) {
    return v >= edge ? 1 : v <= -edge ? -1 : 0;
  }
  er.pollGamepads = function () {
    if (!navigator.getGamepads) return;
    const list = navigator.getGamepads();
    for (let i = 0; i < list.length; i++) {
      const g = list[i];
      if (!g || !g.connected) continue;
      let st = pads.get(g.index);
      if (!st) {
        st = { buttons: [], x: 0, y: 0 };
        pads.set(g.index, st);
      }
      for (const b in padButtons) {
        const down = !!(g.buttons[b] && g.buttons[b].pressed);
        if (down && !st.buttons[b]) events.push([padButtons[b], 0, 0]);
        st.buttons[b] = down;
      }
      // The stick presses its arrow past 0.6 of its travel, once, until it is back below 0.3.
      const axes = [[g.axes[0] || 0, "x", 12, 13], [g.axes[1] || 0, "y", 14, 15]];
      for (let a = 0; a < axes.length; a++) {
        const v = axes[a][0], name = axes[a][1];
        const now = stickSide(v, 0.6);
        if (now !== 0 && now !== st[name]) events.push([now < 0 ? axes[a][2] : axes[a][3], 0, 0]);
        if (now !== 0) st[name] = now;
        else if (stickSide(v, 0.3) === 0) st[name] = 0;
      }
    }
  };

  er.nextEvent = function (vw, vh, xy) {
    const e = events.shift();
    if (!e) return 0;
    const dpr = window.devicePixelRatio || 1;
    HEAPF32[(xy >> 2) + 0] = ((e[1] * dpr - layout.vx) * vw) / layout.vw;
    HEAPF32[(xy >> 2) + 1] = ((e[2] * dpr - layout.vy) * vh) / layout.vh;
    return e[0];
  };

  // ---- HTTP GET through fetch ---------------------------------------------------------------
  const requests = new Map();
  let nextRequest = 1;
  er.httpStart = function (url, connectS, totalS, maxBytes, image, maxSide) {
    const id = nextRequest++;
    const r = { done: false, status: 0, body: new Uint8Array(0), why: "", width: 0, height: 0 };
    requests.set(id, r);
    const abort = new AbortController();
    let reason = "";
    const stop = (why) => {
      reason = why;
      abort.abort();
    };
    const total = setTimeout(() => stop("timed out after " + totalS + " s"), totalS * 1000);
    const connect = setTimeout(() => stop("no answer within " + connectS + " s"), connectS * 1000);
    (async () => {
      try {
        const res = await fetch(url, { signal: abort.signal, redirect: "error", credentials: "omit", cache: "no-store" });
        clearTimeout(connect);
        r.status = res.status;
        if (res.status < 200 || res.status > 299) throw new Error("HTTP status " + res.status);
        const length = Number(res.headers.get("content-length") || 0);
        if (length > maxBytes) throw new Error("the answer is longer than " + maxBytes + " bytes");
        const reader = res.body.getReader();
        const parts = [];
        let size = 0;
        for (;;) {
          const { done, value } = await reader.read();
          if (done) break;
          size += value.length;
          if (size > maxBytes) {
            abort.abort();
            throw new Error("the answer is longer than " + maxBytes + " bytes");
          }
          parts.push(value);
        }
        const body = new Uint8Array(size);
        let at = 0;
        for (const p of parts) {
          body.set(p, at);
          at += p.length;
        }
        if (image) {
          let bitmap;
          try {
            bitmap = await createImageBitmap(new Blob([body]));
          } catch (e) {
            throw new Error("the image does not decode");
          }
          if (bitmap.width > maxSide || bitmap.height > maxSide)
            throw new Error("the image is " + bitmap.width + " x " + bitmap.height + " pixels, more than " + maxSide + " a side");
          r.width = bitmap.width;
          r.height = bitmap.height;
          bitmap.close();
        }
        r.body = body;
      } catch (e) {
        r.why = reason || (e && e.message) || String(e);
        r.body = new Uint8Array(0);
      } finally {
        clearTimeout(total);
        clearTimeout(connect);
        r.done = true;
      }
    })();
    return id;
  };
  er.httpPoll = function (id, out) {
    const r = requests.get(id);
    if (!r || !r.done) return 0;
    HEAP32[(out >> 2) + 0] = r.status;
    HEAP32[(out >> 2) + 1] = r.body.length;
    HEAP32[(out >> 2) + 2] = r.width;
    HEAP32[(out >> 2) + 3] = r.height;
    return 1;
  };
  er.httpTake = function (id, buf, why, whyCap) {
    const r = requests.get(id);
    requests.delete(id);
    if (!r) return;
    HEAPU8.set(r.body, buf);
    stringToUTF8(r.why, why, whyCap);
  };

  // ---- the hosting page -----------------------------------------------------------------------
  // The page calls into the game: er.send("Canvas", "zelmo_call", "example.com").
  er.send = function (object, method, argument) {
    pageCalls.push(String(object) + "\x1f" + String(method) + "\x1f" + String(argument));
  };
  er.nextPageCall = function (buf, cap) {
    const s = pageCalls.shift();
    if (s === undefined) return -1;
    stringToUTF8(s, buf, cap);
    return Math.min(lengthBytesUTF8(s), cap - 1);
  };
  er.callPageFunction = function (name) {
    const f = window[name];
    if (typeof f !== "function") return false;
    try {
      f();
    } catch (e) {
      console.error("page function " + name + ": " + e);
    }
    return true;
  };
  // The address arrives as a string and is passed on as one: no page script
  // is ever built from it.
  er.openTab = function (url) {
    window.open(url, "_blank", "noopener");
  };
  return er;
})();
