// The demo talks to the native side only through the bridge the shell
// installs into every page.
(function () {
  const bridge = window.__KAVRA_INTERNALS__;
  const $ = (id) => document.getElementById(id);
  const log = (text, error) => {
    const line = document.createElement('div');
    line.textContent = text;
    if (error) line.className = 'error';
    $('log').appendChild(line);
  };
  const invoke = (cmd, args) => bridge.invoke(cmd, args);

  async function appCard() {
    const [name, version, shell] = await Promise.all([
      invoke('plugin:app|name'),
      invoke('plugin:app|version'),
      invoke('plugin:app|kavra_version'),
    ]);
    $('app-name').textContent = name;
    $('app-version').textContent = `version ${version} · shell ${shell}`;
    $('bridge-state').textContent = 'bridge: connected';
    $('bridge-state').classList.add('ok');
  }

  async function windowCard() {
    let seen = 0;
    const count = () => { $('win-events').textContent = String(++seen); };
    const listen = (event, handler) => invoke('plugin:event|listen', {
      event,
      target: { kind: 'Window', label: 'main' },
      handler: bridge.transformCallback((e) => { count(); handler(e.payload); }),
    });
    await listen('kavra://resize', (p) => { $('win-size').textContent = `${p.width} × ${p.height} px`; });
    await listen('kavra://move', (p) => { $('win-pos').textContent = `${p.x}, ${p.y}`; });
    await listen('kavra://focus', () => { $('win-focus').textContent = 'focused'; });
    await listen('kavra://blur', () => { $('win-focus').textContent = 'not focused'; });
    $('win-size').textContent = `${window.innerWidth * devicePixelRatio} × ${window.innerHeight * devicePixelRatio} px`;
    $('win-focus').textContent = document.hasFocus() ? 'focused' : 'not focused';
  }

  async function monitorCard() {
    const monitor = await invoke('plugin:window|current_monitor');
    const scale = await invoke('plugin:window|scale_factor');
    $('win-monitor').textContent = monitor
      ? `${monitor.name || 'unnamed'}, ${monitor.size.width} × ${monitor.size.height} px at ${scale}×`
      : 'none';
  }

  // A menu bar built by the page: an item with a handler and a shortcut, the
  // editing items the platform performs, and the about box.
  async function menuCard() {
    const channel = (handler) => `__CHANNEL__:${bridge.transformCallback(handler)}`;
    const chosen = (message) => { $('win-menu').textContent = `chose ${message.message}`; };
    const [rid] = await invoke('plugin:menu|new', {
      kind: 'Menu',
      handler: channel(() => {}),
      options: {
        items: [
          { text: '&File', items: [
            { id: 'demo-hello', text: 'Say &hello', accelerator: 'CmdOrCtrl+Shift+H', handler: channel(chosen) },
            { item: 'Separator' },
            { item: 'Quit' },
          ] },
          { text: '&Edit', items: [{ item: 'Copy' }, { item: 'Paste' }, { item: 'SelectAll' }] },
          { text: '&Help', items: [{ item: { About: null } }] },
        ],
      },
    });
    await invoke('plugin:menu|set_as_window_menu', { rid });
    $('win-menu').textContent = 'File, Edit, Help (Ctrl+Shift+H says hello)';
  }

  async function pathCard() {
    $('path-join').textContent = await invoke('plugin:path|join', {
      paths: ['C:\\Users\\quenora', 'Documents', 'report.pdf'],
    });
    $('path-normalize').textContent = await invoke('plugin:path|normalize', { path: 'a/b/../c/./d' });
    $('path-appdata').textContent = await invoke('plugin:path|resolve_directory', { directory: 14 });
  }

  async function imageCard() {
    const size = 12;
    const rgba = [];
    for (let y = 0; y < size; y++) {
      for (let x = 0; x < size; x++) {
        rgba.push(11 + x * 18, 110 + y * 10, 117 + (x + y) * 5, 255);
      }
    }
    const rid = await invoke('plugin:image|new', { rgba, width: size, height: size });
    $('image-id').textContent = String(rid);
    const dims = await invoke('plugin:image|size', { rid });
    $('image-size').textContent = `${dims.width} × ${dims.height}`;
    const bytes = new Uint8Array(await invoke('plugin:image|rgba', { rid }));
    $('image-bytes').textContent = `${bytes.length} bytes, ${bytes.every((b, i) => b === rgba[i]) ? 'identical' : 'different'}`;
    const canvas = $('image-canvas');
    const context = canvas.getContext('2d');
    const data = new ImageData(new Uint8ClampedArray(bytes), dims.width, dims.height);
    const tile = document.createElement('canvas');
    tile.width = dims.width;
    tile.height = dims.height;
    tile.getContext('2d').putImageData(data, 0, 0);
    context.imageSmoothingEnabled = false;
    context.drawImage(tile, 0, 0, canvas.width, canvas.height);
    await invoke('plugin:resources|close', { rid });
  }

  async function channelCard() {
    // Switch this document to the message channel: the invoke script falls
    // back to it for good once a custom-protocol request fails.
    const realFetch = window.fetch;
    window.fetch = () => Promise.reject(new Error('demo: use the message channel'));
    const webview = window.chrome && window.chrome.webview;
    const post = webview && webview.postMessage;
    if (post) {
      // After a fallback the page marks its messages "custom protocol
      // blocked" and the shell answers inline. The demo lifts the mark so
      // the shell uses a channel: a large reply is parked and the page pulls
      // it back with the channel's fetch command.
      webview.postMessage = (text) => {
        const message = JSON.parse(text);
        if (message.options && message.cmd !== 'plugin:__KAVRA_CHANNEL__|fetch') {
          message.options.customProtocolIpcBlocked = false;
        }
        post.call(webview, JSON.stringify(message));
      };
    }
    let rid;
    try {
      const side = 64;
      rid = await invoke('plugin:image|new', { rgba: new Array(side * side * 4).fill(7), width: side, height: side });
    } finally {
      window.fetch = realFetch;
    }
    const reply = new Uint8Array(await invoke('plugin:image|rgba', { rid }));
    $('channel-result').textContent = `${reply.length} bytes parked and fetched through the channel`;
  }

  async function main() {
    if (!bridge || typeof bridge.invoke !== 'function') {
      log('The Quenora bridge is not installed in this page.', true);
      return;
    }
    for (const [name, card] of [['app', appCard], ['window', windowCard], ['monitor', monitorCard],
                                ['menu', menuCard], ['path', pathCard],
                                ['image', imageCard], ['channel', channelCard]]) {
      try {
        await card();
      } catch (error) {
        log(`${name}: ${typeof error === 'string' ? error : error && error.message}`, true);
      }
    }
    document.title = 'Quenora demo (ready)';
  }

  main();
})();
