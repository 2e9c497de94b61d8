// The page package on a real engine: a page that imports the package (the
// files of the packed tarball, served under /package/ and named by the
// page's import map, or bundled with the installed tarball after a
// type-check against its declarations) calls commands, listens and
// unlistens, emits, builds a menu whose item action arrives over a channel,
// reads an image's raw bytes and closes what it made. Everything it found
// goes to one report, "package"; the item's action reports "package-action".
import {
  AccessDeniedError,
  Image,
  InvalidArgumentsError,
  InvalidResourceError,
  Menu,
  Submenu,
  commands,
  emit,
  invoke,
  isInShell,
  listen,
  once
} from '@brevalon/quenora-api'

const out = { inShell: isInShell() }

async function step(name, run) {
  try {
    out[name] = { ok: true, value: e2e.plain(await run()) }
  } catch (e) {
    out[name] = { ok: false, error: { name: e.name, message: e.message, isError: e instanceof Error } }
  }
}

// The condition a delivery brings about, with a deadline.
async function until(condition, what) {
  const deadline = Date.now() + 10000
  while (!condition()) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`)
    await e2e.sleep(10)
  }
}

try {
  await step('version', () => commands.app.version())
  await step('join', () => commands.path.join({ paths: ['C:\\a', 'b'] }))
  await step('innerSize', () => commands.window.innerSize())
  // Calls the declarations refuse, to see the shell refuse them too.
  // @ts-expect-error: the main window may not call set_title
  await step('refused', () => invoke('plugin:window|set_title', { value: 'x' }))
  // @ts-expect-error: join needs `paths`
  await step('badArgs', () => commands.path.join({}))
  out.classes = {
    refused: out.refused.ok === false && out.refused.error.name === AccessDeniedError.name,
    badArgs: out.badArgs.ok === false && out.badArgs.error.name === InvalidArgumentsError.name
  }

  // Listen, hear one emission, unlisten: a later emission is not heard (a
  // sentinel event emitted after it has arrived by then).
  const heard = []
  const unlisten = await listen('package-ping', (e) => heard.push(e.payload))
  await emit('package-ping', { n: 1 })
  await until(() => heard.length === 1, 'the first ping')
  await unlisten()
  const onceHeard = []
  await once('package-once', (e) => onceHeard.push(e.payload))
  let sentinel = false
  const unlistenSentinel = await listen('package-sentinel', () => {
    sentinel = true
  })
  await emit('package-ping', { n: 2 })
  await emit('package-once', 1)
  await emit('package-once', 2)
  await emit('package-sentinel')
  await until(() => sentinel, 'the sentinel')
  await unlistenSentinel()
  out.heard = heard
  out.onceHeard = onceHeard

  // Raw bytes: small (answered directly) and 16 KiB.
  const small = await Image.new([1, 2, 3, 4, 5, 6, 7, 8], 2, 1)
  const big = await Image.new(Array.from({ length: 64 * 64 * 4 }, (_, i) => i % 251), 64, 64)
  const smallBytes = await small.rgba()
  const bigBytes = await big.rgba()
  out.smallRgba = { arrayBuffer: smallBytes instanceof ArrayBuffer, bytes: Array.from(new Uint8Array(smallBytes)) }
  out.bigRgba = {
    arrayBuffer: bigBytes instanceof ArrayBuffer,
    length: bigBytes.byteLength,
    same: new Uint8Array(bigBytes).every((b, i) => b === i % 251)
  }
  await step('smallSize', () => small.size())
  await small.close()
  await big.close()
  await step('closedImage', () => small.size())
  out.closedImageClass = out.closedImage.ok === false && out.closedImage.error.name === InvalidResourceError.name

  // A menu from plain data; its item's action comes over a channel of its own.
  const menu = await Menu.new({
    id: 'package-bar',
    items: [
      {
        id: 'package-file',
        text: '&File',
        items: [
          {
            id: 'package-save',
            text: '&Save',
            accelerator: 'CmdOrCtrl+Shift+K',
            action: (id) => e2e.report('package-action', { id })
          }
        ]
      }
    ]
  })
  await step('previous', () => menu.setAsWindowMenu())
  const [file] = await menu.items()
  if (!(file instanceof Submenu)) throw new Error(`the menu's child is a ${file.kind}`)
  out.file = { kind: file.kind, id: file.id, text: await file.text() }
  const [save] = await file.items()
  out.save = { kind: save.kind, id: save.id, text: await save.text() }
  for (const item of [file, save]) await item.close()
  await menu.close()
  await menu.close()
  await step('closedMenu', () => menu.items())
  out.closedMenuClass = out.closedMenu.ok === false && out.closedMenu.error.name === InvalidResourceError.name
} catch (e) {
  out.failed = String(e && e.stack ? e.stack : e)
}
e2e.report('package', out)
