// Connects an application page to the shell's bridge object. The shell runs
// this in the page's own world right after the web-channel client, before any
// script of the page; pages reach it only through their shell-channel module.
(() => {
  "use strict";
  if (location.origin !== "orvane://app" || typeof qt === "undefined" || !qt.webChannelTransport) return;
  const ready = new Promise((resolve) => {
    new QWebChannel(qt.webChannelTransport, (channel) => resolve(channel.objects.orvane));
  });
  Object.defineProperty(window, "orvaneShell", { value: ready, enumerable: false, configurable: false, writable: false });
})();
