// Uses of the package that must not type-check: each line after a directive
// is an error, on its own (the test command takes the directives out one at
// a time), and no other line is.
import { commands, emit, invoke, listen, Menu } from '@brevalon/quenora-api'
import { installMock } from '@brevalon/quenora-api/mock'

export async function wrong(): Promise<void> {
  // A misspelled shell event.
  // @ts-expect-error
  await listen('kavra://resise', () => {})
  // The shell's prefix in another case: not one of its events.
  // @ts-expect-error
  await listen('Kavra://resize', () => {})
  // A name the shell's event-name rule refuses.
  // @ts-expect-error
  await emit('order saved', { id: 1 })
  // A payload field the event does not have.
  // @ts-expect-error
  await listen('kavra://resize', (e) => e.payload.widht)
  // A payload of the wrong shape for a shell event.
  // @ts-expect-error
  await emit('kavra://move', { x: 'left', y: 0 })
  // A missing argument.
  // @ts-expect-error
  await commands.path.join()
  // A missing key.
  // @ts-expect-error
  await commands.path.join({})
  // A key of the wrong type.
  // @ts-expect-error
  await commands.path.join({ paths: 'a' })
  // An extra argument to a command without arguments.
  // @ts-expect-error
  await commands.app.version({ label: 'main' })
  // An extra key through invoke for a command without arguments.
  // @ts-expect-error
  await invoke('plugin:app|name', { verbose: true })
  // A command the main window may not call: not in the package.
  // @ts-expect-error
  await commands.window.close()
  // Nor through invoke.
  // @ts-expect-error
  await invoke('plugin:window|set_title', { value: 'x' })
  // Granted, but no group answers it (always "plugin tray not found").
  // @ts-expect-error
  await invoke('plugin:tray|new', {})
  // Granted, but without a handler (always "Command activity_name not found").
  // @ts-expect-error
  await invoke('plugin:window|activity_name')
  // Answered only with a failure: not in the package.
  // @ts-expect-error
  await commands.image.fromBytes()
  // The result's type.
  // @ts-expect-error
  const n: number = await commands.app.name()
  // A raw result is an ArrayBuffer, not an array.
  // @ts-expect-error
  const bytes: number[] = await commands.image.rgba({ rid: 1 })
  // A menu item's action gets the menu id, a string.
  // @ts-expect-error
  await Menu.new({ items: [{ text: 'Save', action: (id: number) => id }] })
  // The event commands through invoke and commands.event: checked as listen checks them.
  // @ts-expect-error
  await invoke('plugin:event|emit', { event: 'kavra://resise' })
  // @ts-expect-error
  await commands.event.emit({ event: 'kavra://move', payload: { x: 'left', y: 0 } })
  // @ts-expect-error
  await commands.event.unlisten({ event: 'order saved', eventId: 1 })
  // The test double answers with the command's result type.
  // @ts-expect-error
  installMock({ handlers: { 'plugin:app|version': () => 1 } })
  const mock = installMock()
  // It emits as the shell does: a misspelled shell event, a payload of the wrong shape.
  // @ts-expect-error
  mock.emit('kavra://resise', { width: 1, height: 2 })
  // @ts-expect-error
  mock.emit('kavra://resize', { width: '1', height: 2 })
  void n, bytes
}
