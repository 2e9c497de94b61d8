// A page of the hosted application using the Quenora bridge through its
// declarations (docs/quenora.d.ts): the window's title, a resize listener,
// a path join and a menu bar with an item handler. The test command
// type-checks it with tsc (examples/page-api/tsconfig.json).
export {};

const bridge = window.__KAVRA_INTERNALS__;

// Listens for one of the shell's events on this window; answers a function
// that stops listening.
async function listen<E extends keyof Quenora.Events>(
  event: E,
  handler: (payload: Quenora.Events[E]) => void
): Promise<() => Promise<void>> {
  const callback = bridge.transformCallback<Quenora.Event<Quenora.Events[E]>>((e) =>
    handler(e.payload)
  );
  const label = bridge.metadata.currentWindow.label;
  const eventId: number = await bridge.invoke("plugin:event|listen", {
    event,
    target: { kind: "Window", label },
    handler: callback,
  });
  return async () => {
    window.__KAVRA_EVENT_PLUGIN_INTERNALS__.unregisterListener(event, eventId);
    await bridge.invoke("plugin:event|unlisten", { event, eventId });
  };
}

// A channel whose messages go to `handler`.
function channel<T>(handler: (message: T) => void): Quenora.ChannelRef {
  const id = bridge.transformCallback<Quenora.ChannelMessage<T>>((m) => {
    if (!("end" in m)) handler(m.message);
  });
  return `__CHANNEL__:${id}`;
}

async function main(): Promise<void> {
  if (!window.isKavra) return;

  const title: string = await bridge.invoke("plugin:window|title");
  const size: Quenora.PhysicalSize = await bridge.invoke("plugin:window|inner_size", {
    label: "main",
  });
  document.title = `${title} (${size.width} × ${size.height})`;

  const stop = await listen("kavra://resize", ({ width, height }) => {
    document.body.dataset.size = `${width}x${height}`;
  });
  await listen("kavra://close-requested", () => void stop());

  const report: string = await bridge.invoke("plugin:path|join", {
    paths: ["C:\\Users\\quenora", "Documents", "report.pdf"],
  });
  const folder = await bridge.invoke("plugin:path|dirname", { path: report });
  console.log(folder, bridge.plugins.path.sep);

  const [rid] = await bridge.invoke("plugin:menu|new", {
    kind: "Menu",
    handler: channel<string>(() => {}),
    options: {
      items: [
        {
          text: "&File",
          items: [
            {
              id: "hello",
              text: "Say &hello",
              accelerator: "CmdOrCtrl+Shift+H",
              handler: channel<string>((id) => console.log(`chose ${id}`)),
            },
            { item: "Separator" },
            { item: "Quit" },
          ],
        },
        { text: "&Help", items: [{ item: { About: null } }] },
      ],
    },
  });
  const replaced = await bridge.invoke("plugin:menu|set_as_window_menu", { rid });
  if (replaced !== null) await bridge.invoke("plugin:resources|close", { rid: replaced[0] });

  try {
    await bridge.invoke("plugin:window|activity_name");
  } catch (error) {
    console.log(error as string);  // "Command activity_name not found"
  }
}

void main();
