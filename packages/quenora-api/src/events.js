// Events: listening returns the function that stops it; emitting reaches the
// listeners the target matches (the shell's rule).
import { invoke, isInShell } from './core.js'

function targetOf(target) {
  if (target === undefined || target === null) return { kind: 'Any' }
  if (typeof target === 'string') return { kind: 'AnyLabel', label: target }
  return target
}

/**
 * Listens for `event`; resolves to a function that stops listening. `target`
 * (default: every emission) is an event target or a label (AnyLabel).
 */
export async function listen(event, handler, options = {}) {
  if (!isInShell()) await invoke('plugin:event|listen') // rejects with NotInShellError
  const internals = globalThis.__KAVRA_INTERNALS__
  const handlerId = internals.transformCallback(handler)
  let eventId
  try {
    eventId = await invoke('plugin:event|listen', {
      event,
      target: targetOf(options.target),
      handler: handlerId
    })
  } catch (e) {
    internals.unregisterCallback(handlerId)
    throw e
  }
  let listening = true
  return async function unlisten() {
    if (!listening) return
    listening = false
    internals.unregisterCallback(handlerId)
    await invoke('plugin:event|unlisten', { event, eventId })
  }
}

/** As `listen`, for the first emission only. */
export async function once(event, handler, options = {}) {
  let done = false
  let unlisten
  let early = false
  unlisten = await listen(
    event,
    (e) => {
      if (done) return
      done = true
      if (unlisten) unlisten().catch(() => {})
      else early = true
      handler(e)
    },
    options
  )
  if (early) await unlisten()
  return unlisten
}

/** Emits `event` with `payload` to every listener. */
export function emit(event, payload) {
  return invoke('plugin:event|emit', { event, payload: payload ?? null })
}

/** Emits `event` with `payload` to the listeners `target` (an event target or a label) matches. */
export function emitTo(target, event, payload) {
  return invoke('plugin:event|emit_to', { target: targetOf(target), event, payload: payload ?? null })
}
