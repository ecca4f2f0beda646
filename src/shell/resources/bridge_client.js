// Connects an application page to the shell's bridge object. The shell runs
// this in the page's own world right after the web-channel client, before any
// script of the page; pages reach it only through their shell-channel module.
(() => {
  "use strict";
  if (location.origin !== "orvane://app" || typeof qt === "undefined" || !qt.webChannelTransport) return;
  const ready = new Promise((resolve) => {
    const channel = new QWebChannel(qt.webChannelTransport, (ready) => resolve(ready.objects.orvane));
    // Replies to the calls of the document that a reload replaced still arrive
    // here; this document has no callback for them, so they are dropped.
    const handleResponse = channel.handleResponse;
    channel.handleResponse = (message) => {
      if (typeof channel.execCallbacks[message.id] === "function") handleResponse(message);
    };
  });
  Object.defineProperty(window, "orvaneShell", { value: ready, enumerable: false, configurable: false, writable: false });
})();
