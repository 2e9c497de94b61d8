// The document-created script that carries file drops from the page to the
// Windows web view. The browser's windows belong to its own process, so a
// drop target of ours never sees a drag over the page; the page does, and
// WebView2 hands the paths of dropped files to the host when the page posts
// them with chrome.webview.postMessageWithAdditionalObjects (each DOM File
// arrives as an ICoreWebView2File with its path).
//
// With drops taken (the window's drag-and-drop setting on), the script
// answers every drag of files at window level, in the capture phase before
// any handler of the page, with the copy effect and keeps it from the page;
// it posts "quenora:drag <kind> <x> <y>" (kind enter, over, leave or drop;
// the cursor in physical pixels of the web view), the drop with the dropped
// files attached. Off, the page handles drags itself, and a drop of files it
// does not accept does nothing, rather than open the file in place of the
// page. In child frames the messages would not reach the host: drops there
// are only kept from navigating.
//
// Whatever the setting, a drag of anything else from outside the page (a
// link or text from another program) never replaces the page: the browser
// would open a link dropped where the page takes no drop. Left alone by the
// page, such a drag may be dropped only into a text field (where the
// browser types it); elsewhere it is refused. A page that takes it itself
// gets the drop, and the browser then does nothing more with it. The page's
// own drags (they start with dragstart in this document) stay the page's.
//
// Header-only and free of Windows types, so that the page-script tests can
// render it too.
#pragma once

#include <string>
#include <string_view>

namespace quenora::host::win32::webview2 {

// What every message of the script starts with.
inline constexpr std::string_view kDragMessagePrefix = "quenora:drag ";

// A function of one argument, whether drops are taken.
inline constexpr std::string_view kDropScriptFunction = R"JS((function (takeFiles) {
  var webview = window.chrome && window.chrome.webview
  var reportable = window === window.top && !!webview
  var carriesFiles = function (e) {
    var types = e.dataTransfer && e.dataTransfer.types
    if (!types) return false
    for (var i = 0; i < types.length; i++) if (types[i] === 'Files') return true
    return false
  }
  var post = function (kind, e, files) {
    if (!reportable) return
    var scale = window.devicePixelRatio || 1
    var text = 'quenora:drag ' + kind + ' ' + Math.round(e.clientX * scale) + ' ' +
      Math.round(e.clientY * scale)
    if (files) webview.postMessageWithAdditionalObjects(text, files)
    else webview.postMessage(text)
  }
  var ownDrag = false
  window.addEventListener('dragstart', function () { ownDrag = true }, true)
  window.addEventListener('dragend', function () { ownDrag = false }, true)
  var typesInto = function (e) {
    var target = e.target
    if (!target) return false
    if (target.isContentEditable) return true
    var tag = String(target.tagName || '').toUpperCase()
    return (tag === 'TEXTAREA' || tag === 'INPUT') && !target.readOnly && !target.disabled
  }
  var fromOutside = function (e) {
    return !ownDrag && !carriesFiles(e) && !typesInto(e)
  }
  // After the page's own handlers (window, bubbling): what the page leaves.
  window.addEventListener('dragover', function (e) {
    if (!fromOutside(e) || e.defaultPrevented) return
    e.preventDefault()
    e.dataTransfer.dropEffect = 'none'
  })
  window.addEventListener('drop', function (e) {
    if (fromOutside(e) && !e.defaultPrevented) e.preventDefault()
  })
  if (!takeFiles) {
    window.addEventListener('dragover', function (e) {
      if (!carriesFiles(e) || e.defaultPrevented) return
      e.preventDefault()
      e.dataTransfer.dropEffect = 'none'
    })
    window.addEventListener('drop', function (e) {
      if (carriesFiles(e)) e.preventDefault()
    }, true)
    return
  }
  var take = function (e) {
    e.preventDefault()
    e.stopImmediatePropagation()
    e.dataTransfer.dropEffect = 'copy'
  }
  // Entering a child element comes before leaving its parent: the drag has
  // left the page when every enter has had its leave.
  var inside = 0
  window.addEventListener('dragenter', function (e) {
    if (!carriesFiles(e)) return
    take(e)
    if (inside++ === 0) post('enter', e)
  }, true)
  window.addEventListener('dragover', function (e) {
    if (!carriesFiles(e)) return
    take(e)
    post('over', e)
  }, true)
  window.addEventListener('dragleave', function (e) {
    if (!carriesFiles(e)) return
    e.stopImmediatePropagation()
    if (inside > 0 && --inside === 0) post('leave', e)
  }, true)
  window.addEventListener('drop', function (e) {
    if (!carriesFiles(e)) return
    take(e)
    inside = 0
    post('drop', e, e.dataTransfer.files)
  }, true)
}))JS";

// The script for a web view that takes drops (`take_files`) or not.
inline std::string drop_script(bool take_files) {
  return std::string(kDropScriptFunction) + (take_files ? "(true);" : "(false);");
}

}  // namespace quenora::host::win32::webview2
