// Custom title bars: a primary-button press inside an element marked with
// data-kavra-drag-region moves the window, a double press toggles maximise.
const osName = __TEMPLATE_os_name__
const dragRegionAttribute = 'data-kavra-drag-region'
const clickableTags = ['A', 'BUTTON', 'INPUT', 'SELECT', 'TEXTAREA', 'LABEL', 'SUMMARY']
const clickableRoles = ['button', 'link', 'menuitem', 'tab', 'checkbox', 'radio', 'switch', 'option']

function isClickable(element) {
  if (clickableTags.includes(element.tagName)) {
    return true
  }
  if (element.hasAttribute('contenteditable') && element.getAttribute('contenteditable') !== 'false') {
    return true
  }
  if (element.hasAttribute('tabindex') && element.getAttribute('tabindex') !== '-1') {
    return true
  }
  return element.hasAttribute('role') && clickableRoles.includes(element.getAttribute('role'))
}

// Walks the composed path from the target outward.
function isDragRegion(event) {
  const path = event.composedPath()
  for (let i = 0; i < path.length; i++) {
    const element = path[i]
    if (!(element instanceof HTMLElement)) {
      continue
    }
    const attr = element.getAttribute(dragRegionAttribute)
    if (attr === null) {
      if (isClickable(element)) {
        return false
      }
      continue
    }
    if (attr === 'false') {
      return false
    }
    if (attr === 'deep') {
      return true
    }
    if (attr === '' || attr === 'true') {
      return i === 0
    }
  }
  return false
}

// The press does nothing the page can see: the answer is nobody's, and a
// refusal (the main window is not granted start_dragging) must not end as an
// unhandled rejection in the page's console.
function invokeWindow(command) {
  const pending = window.__KAVRA_INTERNALS__.invoke('plugin:window|' + command)
  if (pending && typeof pending.catch === 'function') {
    pending.catch(() => {})
  }
}

// macOS maximises on the release of a double click, and only when the
// pointer has not moved since the press.
const deferMaximize = osName === 'macos'
let pressX = 0
let pressY = 0

document.addEventListener('mousedown', (event) => {
  if (event.button !== 0 || (event.detail !== 1 && event.detail !== 2) || !isDragRegion(event)) {
    return
  }
  event.preventDefault()
  event.stopImmediatePropagation()
  if (event.detail === 2) {
    if (deferMaximize) {
      pressX = event.clientX
      pressY = event.clientY
      return
    }
    invokeWindow('internal_toggle_maximize')
  } else {
    invokeWindow('start_dragging')
  }
})

if (deferMaximize) {
  document.addEventListener('mouseup', (event) => {
    if (
      event.button === 0 &&
      event.detail === 2 &&
      event.clientX === pressX &&
      event.clientY === pressY
    ) {
      invokeWindow('internal_toggle_maximize')
    }
  })
}
