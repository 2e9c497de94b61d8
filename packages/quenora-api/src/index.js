// The Quenora shell's bridge for the hosted application's pages.
export {
  isInShell,
  invoke,
  toArrayBuffer,
  Channel,
  QuenoraError,
  AccessDeniedError,
  InvalidResourceError,
  InvalidArgumentsError,
  CommandError,
  NotInShellError
} from './core.js'
export { commands } from './generated/commands.js'
export { listen, once, emit, emitTo } from './events.js'
export {
  Resource,
  Image,
  MenuItemBase,
  Menu,
  Submenu,
  MenuItem,
  CheckMenuItem,
  IconMenuItem,
  PredefinedMenuItem
} from './resources.js'
