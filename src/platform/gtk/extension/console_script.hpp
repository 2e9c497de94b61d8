// A development build's console on the GTK host: WebKit tells the extension
// of a console message with its first argument's text only, so the
// extension puts a function of its own in front of the page's console
// methods, which has every argument summarised and then calls the method
// the page had. This is the summariser, run in the page's world when a
// document starts (before any of its scripts), with the page's own values.
//
// It writes what the Chromium host writes from the protocol's previews, in
// the same form (see platform/chromium/console_format.hpp): the format
// directives of a first string argument, objects one level deep with at most
// 5 properties and arrays with at most 100 elements, a value inside as its
// kind, an error as its first line with its stack's frames as further lines.
// It reads properties through their descriptors only, so a getter of the
// page's does not run, and it keeps the built-in functions it uses from
// before the page's scripts, which cannot change what it writes by
// replacing them.
//
// The evaluated text gives an array: [summarise, keep]. summarise(...args)
// returns the message's lines (an array of strings, the first line first);
// keep(holder, values) ties values to holder, so that the extension may hold
// them weakly.
#pragma once

namespace quenora::host::gtk::webext {

inline constexpr const char* kConsoleScript = R"JS((() => {
  'use strict'
  const { getPrototypeOf, getOwnPropertyDescriptor, defineProperty, is } = Object
  const { apply, ownKeys } = Reflect
  const isArray = Array.isArray
  const isView = ArrayBuffer.isView
  const hasOwn = Object.prototype.hasOwnProperty
  const toTag = Object.prototype.toString
  const functionSource = Function.prototype.toString
  const slice = String.prototype.slice
  const split = String.prototype.split
  const trimStart = String.prototype.trimStart
  const startsWith = String.prototype.startsWith
  const indexOf = String.prototype.indexOf
  const mapSize = getOwnPropertyDescriptor(Map.prototype, 'size').get
  const setSize = getOwnPropertyDescriptor(Set.prototype, 'size').get
  const mapEntries = Map.prototype.entries
  const setValues = Set.prototype.values
  const mapNext = getPrototypeOf(new Map().entries()).next
  const setNext = getPrototypeOf(new Set().values()).next
  const dateTime = Date.prototype.getTime
  const dateText = Date.prototype.toString
  const regexpText = RegExp.prototype.toString
  const symbolText = Symbol.prototype.toString
  const typedLength = getOwnPropertyDescriptor(getPrototypeOf(Uint8Array.prototype), 'length').get
  const text = String
  const trunc = Math.trunc
  const NAMES = 5
  const INDEXES = 100
  const SHORT = 100

  const call = (f, self, args = []) => {
    try {
      return { ok: true, value: apply(f, self, args) }
    } catch (e) {
      return { ok: false }
    }
  }
  const add = (list, value) => { list[list.length] = value }

  // A data property's value, looked up along the prototype chain.
  function dataValue(object, key) {
    for (let p = object, depth = 0; p !== null && depth < 64; p = getPrototypeOf(p), depth++) {
      const d = getOwnPropertyDescriptor(p, key)
      if (d) return apply(hasOwn, d, ['value']) ? d.value : undefined
    }
    return undefined
  }

  function className(object) {
    const proto = getPrototypeOf(object)
    if (proto === null) return 'Object'
    const d = getOwnPropertyDescriptor(proto, 'constructor')
    const ctor = d && apply(hasOwn, d, ['value']) ? d.value : undefined
    const name = typeof ctor === 'function' ? dataValue(ctor, 'name') : undefined
    return typeof name === 'string' && name !== '' ? name : 'Object'
  }

  function kind(object) {
    if (isArray(object)) return 'array'
    if (isView(object) && call(typedLength, object).ok) return 'typedarray'
    if (call(mapSize, object).ok) return 'map'
    if (call(setSize, object).ok) return 'set'
    if (call(dateTime, object).ok) return 'date'
    const tag = call(toTag, object)
    if (tag.value === '[object Error]') return 'error'
    if (tag.value === '[object RegExp]') return 'regexp'
    return 'object'
  }

  function primitive(value) {
    if (typeof value === 'number' && is(value, -0)) return '-0'
    if (typeof value === 'bigint') return text(value) + 'n'
    if (typeof value === 'symbol') return apply(symbolText, value, [])
    return text(value)
  }

  function errorHead(error) {
    const name = dataValue(error, 'name')
    const message = dataValue(error, 'message')
    const head = typeof name === 'string' ? name : 'Error'
    return typeof message === 'string' && message !== '' ? head + ': ' + message : head
  }

  function functionText(f) {
    const source = call(functionSource, f)
    const name = dataValue(f, 'name')
    const named = typeof name === 'string' && name !== ''
    if (source.ok && apply(startsWith, source.value, ['class'])) {
      return named ? 'class ' + name : 'class (anonymous)'
    }
    return 'ƒ ' + (named ? name : 'anonymous') + '()'
  }

  function short(string) {
    return string.length > SHORT ? apply(slice, string, [0, SHORT - 1]) + '…' : string
  }

  function length(object, k) {
    if (k === 'typedarray') return call(typedLength, object).value
    return dataValue(object, 'length')
  }

  // A value inside an object or array: its kind.
  function inner(value) {
    if (typeof value === 'string') return "'" + short(value) + "'"
    if (typeof value === 'function') return 'ƒ'
    if (typeof value !== 'object') return primitive(value)
    if (value === null) return 'null'
    const k = kind(value)
    switch (k) {
      case 'array': return 'Array(' + length(value, k) + ')'
      case 'typedarray': return className(value) + '(' + length(value, k) + ')'
      case 'map': return 'Map(' + call(mapSize, value).value + ')'
      case 'set': return 'Set(' + call(setSize, value).value + ')'
      case 'date': return apply(dateText, value, [])
      case 'regexp': return apply(regexpText, value, [])
      case 'error': return errorHead(value)
    }
    const name = className(value)
    return name === 'Object' ? '{…}' : name
  }

  function described(d) {
    return apply(hasOwn, d, ['value']) ? inner(d.value) : '(...)'
  }

  function elements(object, k) {
    const count = length(object, k)
    const items = []
    for (let i = 0; i < count && i < INDEXES; i++) {
      const d = getOwnPropertyDescriptor(object, text(i))
      if (d) add(items, described(d))
    }
    if (count > INDEXES) add(items, '…')
    return items
  }

  function properties(object) {
    const keys = ownKeys(object)
    const items = []
    let shown = 0
    for (let i = 0; i < keys.length; i++) {
      const key = keys[i]
      if (typeof key !== 'string') continue
      const d = getOwnPropertyDescriptor(object, key)
      if (!d || !d.enumerable) continue
      if (shown === NAMES) {
        add(items, '…')
        break
      }
      add(items, key + ': ' + described(d))
      shown++
    }
    return items
  }

  function entries(object, map) {
    const iterator = apply(map ? mapEntries : setValues, object, [])
    const items = []
    for (let i = 0; ; i++) {
      const step = apply(map ? mapNext : setNext, iterator, [])
      if (step.done) break
      if (i === NAMES) {
        add(items, '…')
        break
      }
      add(items, map ? inner(step.value[0]) + ' => ' + inner(step.value[1]) : inner(step.value))
    }
    return items
  }

  function joined(items) {
    let out = ''
    for (let i = 0; i < items.length; i++) out += (i > 0 ? ', ' : '') + items[i]
    return out
  }

  // A value where the message shows it; an error's frames go to `frames`.
  function shown(value, quote, frames) {
    if (typeof value === 'string') return quote ? "'" + value + "'" : value
    if (typeof value === 'function') return functionText(value)
    if (typeof value !== 'object') return primitive(value)
    if (value === null) return 'null'
    const k = kind(value)
    switch (k) {
      case 'error': {
        const stack = dataValue(value, 'stack')
        if (typeof stack === 'string') {
          const lines = apply(split, stack, ['\n'])
          for (let i = 0; i < lines.length; i++) {
            const frame = apply(trimStart, lines[i], [])
            if (frame !== '') add(frames, frame)
          }
        }
        return errorHead(value)
      }
      case 'array': return '(' + length(value, k) + ') [' + joined(elements(value, k)) + ']'
      case 'typedarray':
        return className(value) + '(' + length(value, k) + ') [' + joined(elements(value, k)) + ']'
      case 'map': return 'Map(' + call(mapSize, value).value + ') {' + joined(entries(value, true)) + '}'
      case 'set': return 'Set(' + call(setSize, value).value + ') {' + joined(entries(value, false)) + '}'
      case 'date': return apply(dateText, value, [])
      case 'regexp': return apply(regexpText, value, [])
    }
    const name = className(value)
    const body = '{' + joined(properties(value)) + '}'
    return name === 'Object' ? body : name + ' ' + body
  }

  function integer(value) {
    if (typeof value === 'bigint') return text(value) + 'n'
    if (typeof value !== 'number') return 'NaN'
    const whole = trunc(value)
    return whole === 0 ? '0' : text(whole)
  }

  // %s: a value as String() gives it, as the console's format rules say.
  function stringOf(value, frames) {
    if (typeof value === 'string') return value
    const converted = call(text, undefined, [value])
    return converted.ok && typeof converted.value === 'string' ? converted.value : shown(value, false, frames)
  }

  // The extension reads the lines as C strings: a NUL would end one early.
  function withoutNul(line) {
    if (apply(indexOf, line, ['\0']) < 0) return line
    let out = ''
    for (let i = 0; i < line.length; i++) out += line[i] === '\0' ? '\\x00' : line[i]
    return out
  }

  function summarise(...args) {
    const frames = []
    let line = ''
    let next = 0
    if (typeof args[0] === 'string') {
      const format = args[0]
      next = 1
      for (let i = 0; i < format.length; i++) {
        const c = format[i]
        const directive = i + 1 < format.length ? format[i + 1] : ''
        if (c !== '%' || directive === '' || apply(indexOf, 'sdifoOc%', [directive]) < 0) {
          line += c
          continue
        }
        i++
        if (directive === '%') {
          line += '%'
          continue
        }
        if (next >= args.length) {
          line += '%' + directive
          continue
        }
        const arg = args[next++]
        if (directive === 's') line += stringOf(arg, frames)
        else if (directive === 'd' || directive === 'i') line += integer(arg)
        else if (directive === 'f') line += typeof arg === 'number' ? primitive(arg) : 'NaN'
        else if (directive === 'o' || directive === 'O') line += shown(arg, true, frames)
      }
    }
    for (; next < args.length; next++) {
      if (line !== '' || next > 0) line += ' '
      line += shown(args[next], false, frames)
    }
    const lines = [withoutNul(line)]
    for (let i = 0; i < frames.length; i++) add(lines, withoutNul(frames[i]))
    return lines
  }

  const kept = Symbol('quenora console')
  function keep(holder, values) {
    defineProperty(holder, kept, { value: values })
  }

  return [function (...args) {
    try {
      return apply(summarise, undefined, args)
    } catch (e) {
      return null
    }
  }, keep]
})())JS";

}  // namespace quenora::host::gtk::webext
