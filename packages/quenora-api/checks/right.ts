// Uses of the package that must type-check.
import {
  Channel,
  CheckMenuItem,
  Image,
  InvalidResourceError,
  Menu,
  MenuItem,
  commands,
  emit,
  emitTo,
  invoke,
  isInShell,
  listen,
  once,
  type PhysicalSize,
  type UnlistenFn
} from '@brevalon/quenora-api'
import { installMock } from '@brevalon/quenora-api/mock'

declare module '@brevalon/quenora-api' {
  interface AppEvents {
    'order-saved': { id: number }
  }
}

export async function right(): Promise<void> {
  const inShell: boolean = isInShell()
  const version: string = await commands.app.version()
  const joined: string = await commands.path.join({ paths: ['a', 'b'] })
  const size: PhysicalSize = await commands.window.innerSize()
  const other: PhysicalSize = await commands.window.innerSize({ label: 'main' })
  const title: string = await invoke('plugin:window|title')
  const absolute: boolean = await invoke('plugin:path|is_absolute', { path: 'C:\\a' })
  const labels: string[] = await commands.window.getAllWindows()

  const unlisten: UnlistenFn = await listen('kavra://resize', (e) => {
    const width: number = e.payload.width
    const id: number = e.id
    void width, id
  })
  await unlisten()
  await listen('kavra://scale-change', (e) => void e.payload.scaleFactor, { target: 'main' })
  await once('kavra://focus', (e) => {
    const nothing: null = e.payload
    void nothing
  })
  await listen('order-saved', (e) => void e.payload.id)
  await listen('anything-of-our-own', (e) => void e.payload)
  await emit('order-saved', { id: 1 })
  await emitTo({ kind: 'Window', label: 'main' }, 'refresh', [1, 2])
  await invoke('plugin:event|emit', { event: 'order-saved', payload: { id: 2 } })
  await commands.event.emit({ event: 'kavra://focus' })
  await commands.event.emitTo({ target: { kind: 'Any' }, event: 'Отчёт:готов', payload: 1 })
  const eventId: number = await commands.event.listen({
    event: 'kavra://resize',
    target: { kind: 'Any' },
    handler: 1
  })
  await commands.event.unlisten({ event: 'kavra://resize', eventId })

  const channel = new Channel<string>((message) => void message.length, { onend: () => {} })
  channel.close()

  const image = await Image.new([255, 0, 0, 255], 1, 1)
  const bytes: ArrayBuffer = await image.rgba()
  const raw: ArrayBuffer = await commands.image.rgba({ rid: image.rid })
  const menu = await Menu.new({
    items: [
      { id: 'save', text: 'Save', accelerator: 'CmdOrCtrl+S', action: (id) => void id.length },
      { item: 'Separator' },
      { text: 'Wrap', checked: true },
      { text: 'More', items: [{ text: 'Deep', action: () => {} }] },
      await MenuItem.new({ text: 'Held' })
    ]
  })
  await menu.append({ text: 'Icon', icon: image })
  const check = await CheckMenuItem.new({ text: 'Check' })
  const checked: boolean = await check.isChecked()
  await menu.setAsWindowMenu()
  await menu.popup({ Logical: { x: 1, y: 2 } })
  for (const item of await menu.items()) await item.close()
  await menu.close()
  await image.close()

  try {
    await commands.resources.close({ rid: 1 })
  } catch (e) {
    if (e instanceof InvalidResourceError) void e.rid
  }

  const mock = installMock({
    handlers: {
      'plugin:app|version': () => '1.0.0',
      'plugin:path|join': ({ paths }) => paths.join('/')
    }
  })
  mock.emit('kavra://resize', { width: 1, height: 2 })
  mock.uninstall()
  void inShell, version, joined, size, other, title, absolute, labels, bytes, raw, checked
}
