// publish.js - The Export panel and the export progress window.
//
// One page plays both: the program's first call, "setApplicationInitValues",
// says "panel" or "window".
//
// The panel keeps the files the browser hands it ("addFilesToPublish") and
// the settings of the destination's service; Export sends the job to the
// progress window ("PublishPanelSendJobToPublishWindow") and the job's
// events come back to every panel ("sendJobEvent").
//
// The window runs its jobs one at a time: the program makes a private folder
// for the renditions ("PublishWindowMakeTempFolder"), writes them there
// ("PublishWindowPrepareFiles", answered by "filePrepComplete") and moves
// them into the job's folder ("PublishWindowCopyFiles").
//
// Jobs and job events are JSON texts that only this page reads.
(function () {
  "use strict";

  // Texts of the calls ---------------------------------------------------------------------------

  function esc(text) {
    return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
      .replace(/"/g, "&quot;").replace(/'/g, "&apos;");
  }

  // A call to the program: strings, then urls.
  function request(name, strings, urls) {
    var text = "<invoke name=\"" + esc(name) + "\" returntype=\"xml\"><arguments>";
    (strings || []).forEach(function (s) { text += "<string>" + esc(s) + "</string>"; });
    (urls || []).forEach(function (u) { text += "<url>" + esc(u) + "</url>"; });
    return text + "</arguments></invoke>";
  }

  function parseXml(text) {
    var doc = new DOMParser().parseFromString(text, "application/xml");
    return doc.getElementsByTagName("parsererror").length ? null : doc;
  }

  // A call of the program: its name and its texts (one string, or an array
  // of them).
  function parseCall(text) {
    var doc = parseXml(text);
    if (!doc || doc.documentElement.nodeName !== "invoke") return null;
    var args = [];
    var holder = doc.documentElement.getElementsByTagName("arguments")[0];
    var first = holder ? holder.firstElementChild : null;
    if (first && first.nodeName === "array") {
      Array.prototype.forEach.call(first.children, function (property) {
        args.push(property.textContent);
      });
    } else if (first) {
      args.push(first.textContent);
    }
    return { name: doc.documentElement.getAttribute("name"), args: args };
  }

  // "<publish><asset><source/><rendition/></asset>...</publish>"
  function parseAssets(text) {
    var doc = parseXml(text);
    if (!doc) return [];
    return Array.prototype.map.call(doc.getElementsByTagName("asset"), function (asset) {
      var source = asset.getElementsByTagName("source")[0];
      var rendition = asset.getElementsByTagName("rendition")[0];
      return { source: source ? source.textContent : "", rendition: rendition ? rendition.textContent : "" };
    });
  }

  // The text of the first element of that name inside node.
  function textOf(node, name) {
    var element = node.getElementsByTagName(name)[0];
    return element ? element.textContent : "";
  }

  // The texts of every element of that name in an answer of the program.
  function listOf(answer, name) {
    var doc = parseXml(answer);
    return doc ? Array.prototype.map.call(doc.getElementsByTagName(name), function (e) { return e; }) : [];
  }

  function leafOf(path) { return path.replace(/\/+$/, "").replace(/^.*\//, ""); }
  function plural(n, one, many) { return n + " " + (n === 1 ? one : many); }
  function $(id) { return document.getElementById(id); }

  // The channel to the program --------------------------------------------------------------------

  var host = null;
  var waiting = [];

  // Sends a call; the promise gets the program's answer text ("" for none).
  function call(name, strings, urls) {
    var text = request(name, strings, urls);
    return new Promise(function (resolve) {
      var send = function () { host.call(text, function (answer) { resolve(answer == null ? "" : String(answer)); }); };
      if (host) send(); else waiting.push(send);
    });
  }

  var handlers = {};
  // The program's calls into the page. They may come before the channel is
  // up; each is handled at once and answered with nothing.
  window.kelvraStage = {
    invoke: function (text) {
      var parsed = parseCall(text);
      var handler = parsed ? handlers[parsed.name] : null;
      if (handler) {
        try { handler(parsed.args); } catch (e) { console.error(e); }
      }
      return "";
    }
  };

  // Start-up --------------------------------------------------------------------------------------

  var app = { mode: "", language: "en_US", supportFolder: "" };

  function colour(decimal) {
    var n = (parseInt(decimal, 10) >>> 0) & 0xFFFFFF;
    return "#" + ("000000" + n.toString(16)).slice(-6);
  }

  function setBackground(grey, accent) {
    var value = colour(grey);
    document.body.style.background = value;
    document.body.style.setProperty("--panel-background", value);
    document.body.style.setProperty("--accent", colour(accent));
    document.body.classList.toggle("dark", ((parseInt(grey, 10) >>> 0) & 0xFF) < 128);
  }

  handlers.setApplicationInitValues = function (v) {
    var first = !app.mode;
    app.mode = v[0] === "window" ? "window" : "panel";
    app.language = v[1] || "en_US";
    app.supportFolder = v[3] || "";
    setBackground(v[5], v[6]);
    if (v[8]) document.body.style.fontFamily = "\"" + v[8].replace(/"/g, "") + "\", sans-serif";
    if (!first) return;
    if (app.mode === "panel") startPanel(); else startWindow();
  };

  handlers.setPanelBackground = function (v) { setBackground(v[0], v[1]); };

  // The Export panel ------------------------------------------------------------------------------

  var services = window.kelvraExportServices || {};
  var panel = {
    service: null, // the destination's service
    files: [],
    lists: { presets: [], templates: [] },
    controls: {}, // the service's field controls by id
    wanted: {}, // list values a preset chose before the program's list came
    jobs: {}, // the jobs this panel sent and that did not finish, by id
    presets: [], // the saved presets: name, service, settings
    preset: null, // the name of the preset shown
    disabled: [] // the modules turned off
  };
  var jobCount = 0;

  function serviceNamed(name) {
    var key = String(name || "").toLowerCase();
    return services[key] || null;
  }

  function showHeading() {
    if (!panel.service) return;
    $("destination").textContent = panel.preset ? panel.preset + " (" + panel.service.title + ")" : panel.service.title;
  }

  function showService(service) {
    if (panel.service === service) return;
    panel.service = service;
    panel.preset = null;
    showHeading();
    var box = $("service-fields");
    box.textContent = "";
    panel.controls = {};
    service.fields.forEach(function (field) {
      var id = "field-" + field.id;
      var label = document.createElement("label");
      label.htmlFor = id;
      label.textContent = field.label;
      var control;
      if (field.kind === "choice" || field.kind === "list") {
        control = document.createElement("select");
        if (field.kind === "choice") {
          field.choices.forEach(function (c) { control.add(new Option(c[1], c[0])); });
        }
      } else {
        control = document.createElement("input");
        control.type = field.kind === "number" ? "number" : "text";
        if (field.min !== undefined) control.min = field.min;
        if (field.max !== undefined) control.max = field.max;
        if (field.placeholder) control.placeholder = field.placeholder;
        control.spellcheck = false;
      }
      control.id = id;
      if (field.value !== undefined) control.value = field.value;
      control.addEventListener("input", updatePanel);
      control.addEventListener("change", updatePanel);
      panel.controls[field.id] = control;
      var cell = control;
      if (field.suffix || field.edit) {
        cell = document.createElement("div");
        cell.className = "pair";
        cell.appendChild(control);
        if (field.suffix) {
          var suffix = document.createElement("span");
          suffix.textContent = field.suffix;
          cell.appendChild(suffix);
        }
        if (field.edit) {
          var edit = document.createElement("button");
          edit.type = "button";
          edit.textContent = field.edit;
          edit.addEventListener("click", editPresets);
          cell.appendChild(edit);
        }
      }
      box.appendChild(label);
      box.appendChild(cell);
    });
    fillLists();
    fillPresets();
    updatePanel();
  }

  // The list fields take the program's latest lists, keeping the choice.
  function fillLists() {
    if (!panel.service) return;
    panel.service.fields.forEach(function (field) {
      if (field.kind !== "list") return;
      var control = panel.controls[field.id];
      var wanted = panel.wanted[field.id];
      var chosen = wanted !== undefined ? wanted : control.value;
      control.textContent = "";
      control.add(new Option(field.none, ""));
      panel.lists[field.list].forEach(function (name) { control.add(new Option(name, name)); });
      var listed = panel.lists[field.list].indexOf(chosen) >= 0;
      control.value = listed ? chosen : "";
      if (listed || chosen === "") delete panel.wanted[field.id];
    });
  }

  function values() {
    var out = {};
    Object.keys(panel.controls).forEach(function (id) { out[id] = panel.controls[id].value.trim(); });
    return out;
  }

  function panelStatus(text, error, reveal) {
    var status = $("panel-status");
    status.textContent = text;
    status.classList.toggle("error", !!error);
    if (reveal) {
      var link = document.createElement("a");
      link.href = "#";
      link.textContent = "Show";
      link.addEventListener("click", function (e) {
        e.preventDefault();
        call("PublishPanelRevealFile", [reveal]);
      });
      status.appendChild(document.createTextNode(" "));
      status.appendChild(link);
    }
  }

  function updatePanel() {
    var list = $("queue-files");
    list.textContent = "";
    panel.files.forEach(function (path) {
      var item = document.createElement("li");
      item.textContent = leafOf(path);
      item.title = path;
      list.appendChild(item);
    });
    $("queue-count").textContent = panel.files.length ? plural(panel.files.length, "file", "files") + " to export"
                                                      : "No files";
    $("clear-files").disabled = !panel.files.length;
    $("export").disabled = !panel.files.length || !panel.service || isOff(panel.service);
  }

  // Presets: the values of a service's fields, saved under a name ------------------------------

  function presetsOf(service) {
    return panel.presets.filter(function (p) { return service && p.service === service.name; });
  }

  function presetNamed(name) {
    return presetsOf(panel.service).filter(function (p) { return p.name === name; })[0] || null;
  }

  function fillPresets() {
    var list = $("preset-list");
    list.textContent = "";
    list.add(new Option("None", ""));
    presetsOf(panel.service).forEach(function (p) { list.add(new Option(p.name, p.name)); });
    if (panel.preset && !presetNamed(panel.preset)) panel.preset = null;
    list.value = panel.preset || "";
    $("delete-preset").disabled = !panel.preset;
  }

  function refreshPresets() {
    return call("PublishPanelGetPresets").then(function (answer) {
      panel.presets = listOf(answer, "preset").map(function (p) {
        return { name: textOf(p, "name"), service: textOf(p, "service"), settings: textOf(p, "settings") };
      });
      fillPresets();
      showHeading();
    });
  }

  function applyPreset(preset) {
    var settings = {};
    try { settings = JSON.parse(preset.settings) || {}; } catch (e) {}
    panel.preset = preset.name;
    panel.service.fields.forEach(function (field) {
      var value = settings[field.id];
      if (typeof value !== "string") return;
      if (field.kind === "list") panel.wanted[field.id] = value;
      else panel.controls[field.id].value = value;
    });
    fillLists();
    fillPresets();
    showHeading();
    updatePanel();
  }

  function savePreset() {
    var service = panel.service;
    var name = $("preset-name").value.trim();
    if (!service) return;
    if (!name) {
      panelStatus("Type a name for the preset.", true);
      return;
    }
    call("PublishPanelSavePreset", [name, service.name, JSON.stringify(values())]).then(function (saved) {
      if (saved !== "true") {
        panelStatus("The preset \u201c" + name + "\u201d could not be saved.", true);
        return;
      }
      panel.preset = name;
      $("preset-name").value = "";
      panelStatus("Saved the preset \u201c" + name + "\u201d.");
      refreshPresets();
    });
  }

  var deleting = null; // the preset whose deletion was asked about

  function deletePreset() {
    var name = $("preset-list").value;
    if (!name || !panel.service) return;
    deleting = { name: name, service: panel.service.name };
    call("PublishPanelDeletePreset", ["Delete the export preset \u201c" + name + "\u201d?"]);
  }

  handlers.handleDeletePreset = function (v) {
    var preset = deleting;
    deleting = null;
    if (!preset || v[0] !== "true") return;
    call("PublishPanelRemovePreset", [preset.name, preset.service]).then(function () { refreshPresets(); });
  };

  // Modules: the services, each of which can be turned off ---------------------------------------

  function isOff(service) { return panel.disabled.indexOf(service.module) >= 0; }

  function offText(service) { return "The export module \u201c" + service.title + "\u201d is turned off."; }

  function anyJobs() { return Object.keys(panel.jobs).length > 0; }

  function settlePending() {
    if (!panel.files.length && !anyJobs()) call("PublishPanelNoJobsPending");
  }

  function exportFiles() {
    var service = panel.service;
    if (!service || !panel.files.length) return;
    if (isOff(service)) {
      panelStatus(offText(service), true);
      return;
    }
    var v = values();
    var problem = service.check(v);
    if (problem) {
      panelStatus(problem, true);
      return;
    }
    jobCount += 1;
    var job = {
      id: "job-" + Date.now() + "-" + jobCount,
      destination: service.title,
      service: service.name,
      folder: v.folder.replace(/(.)\/+$/, "$1"),
      files: panel.files.slice(),
      options: service.options(v)
    };
    panel.jobs[job.id] = job;
    panel.files = [];
    updatePanel();
    panelStatus("Exporting " + plural(job.files.length, "file", "files") + "\u2026");
    call("PublishPanelJobsPending");
    call("PublishPanelSendJobToPublishWindow", [JSON.stringify(job)]);
  }

  function editPresets() {
    call("PublishDialogRunBatchRenameDialog").then(function () {
      call("PublishDialogGetBatchRenamePresetList");
    });
  }

  handlers.addFilesToPublish = function (v) {
    if (v.length < 4) return;
    var service = serviceNamed(v[1]) || serviceNamed(v[0]);
    if (!service) {
      panelStatus("There is no export module \u201c" + v[1] + "\u201d.", true);
      return;
    }
    if (isOff(service)) {
      panelStatus(offText(service), true);
      return;
    }
    showService(service);
    v.slice(3).forEach(function (path) {
      if (path && panel.files.indexOf(path) < 0) panel.files.push(path);
    });
    updatePanel();
    panelStatus("");
    // A preset chosen in the File menu brings its values.
    if (v[2] === "preset") {
      refreshPresets().then(function () {
        var preset = presetNamed(v[0]);
        if (preset) applyPreset(preset);
        else panelStatus("There is no export preset \u201c" + v[0] + "\u201d.", true);
      });
    }
  };

  handlers.setBatchRenamePresetList = function (v) {
    panel.lists.presets = v.filter(function (name) { return name; });
    fillLists();
  };

  handlers.setMetadataTemplateList = function (v) {
    panel.lists.templates = v.filter(function (name) { return name; });
    fillLists();
  };

  handlers.sendJobEvent = function (v) {
    var event;
    try { event = JSON.parse(v[0]); } catch (e) { return; }
    var job = panel.jobs[event.job];
    if (!job) return;
    if (event.state === "finished") {
      delete panel.jobs[event.job];
      var exported = event.exported || [];
      if (event.error) panelStatus(event.error, true);
      else panelStatus("Exported " + plural(exported.length, "file", "files") + " to " + job.folder + ".", false,
                       exported.length ? exported[0] : "");
      settlePending();
    } else if (event.text) {
      panelStatus(event.text);
    }
  };

  handlers.runPreferences = function () {
    var list = $("module-list");
    list.textContent = "";
    Object.keys(services).forEach(function (key) {
      var service = services[key];
      var item = document.createElement("li");
      var label = document.createElement("label");
      var box = document.createElement("input");
      box.type = "checkbox";
      box.checked = !isOff(service);
      box.dataset.module = service.module;
      label.appendChild(box);
      label.appendChild(document.createTextNode(service.title));
      item.appendChild(label);
      list.appendChild(item);
    });
    $("modules").hidden = false;
  };

  // The modules of other makers stay as they were; ours are as ticked.
  function closeModules() {
    var ours = [];
    var off = [];
    Array.prototype.forEach.call(document.querySelectorAll("#module-list input"), function (box) {
      ours.push(box.dataset.module);
      if (!box.checked) off.push(box.dataset.module);
    });
    var disabled = panel.disabled.filter(function (m) { return ours.indexOf(m) < 0; }).concat(off);
    $("modules").hidden = true;
    call("PublishPanelSetDisabledModules", disabled).then(function (written) {
      if (written !== "true") {
        panelStatus("The modules turned off could not be saved.", true);
        return;
      }
      panel.disabled = disabled;
      updatePanel();
      panelStatus(panel.service && isOff(panel.service) ? offText(panel.service) : "", true);
    });
  }

  function startPanel() {
    $("panel").hidden = false;
    $("export").addEventListener("click", exportFiles);
    $("clear-files").addEventListener("click", function () {
      panel.files = [];
      updatePanel();
      settlePending();
    });
    $("modules-done").addEventListener("click", closeModules);
    $("save-preset").addEventListener("click", savePreset);
    $("delete-preset").addEventListener("click", deletePreset);
    $("preset-list").addEventListener("change", function () {
      var preset = presetNamed($("preset-list").value);
      if (preset) {
        applyPreset(preset);
      } else {
        panel.preset = null;
        fillPresets();
        showHeading();
      }
    });
    showService(services.computer);
    call("PublishPanelGetDisabledModules").then(function (answer) {
      panel.disabled = listOf(answer, "module").map(function (m) { return m.textContent; });
      updatePanel();
    });
    refreshPresets();
    // Templates and presets made meanwhile show when the panel is used again.
    window.addEventListener("focus", refreshLists);
    call("PublishPanelCreationComplete");
    refreshLists();
  }

  function refreshLists() {
    call("PublishDialogGetBatchRenamePresetList");
    call("PublishDialogGetMetadataTemplateList");
  }

  // The progress window ---------------------------------------------------------------------------

  var queue = []; // jobs waiting, in order
  var known = {}; // every job seen, by id, with its row
  var running = null;
  var prepared = null; // resolves with the asset list of the running job

  function sendEvent(kind, event) {
    call(kind, [JSON.stringify(event)]);
  }

  function jobRow(job) {
    var item = document.createElement("li");
    item.innerHTML = "<div class='job-line'><span class='job-title'></span><button type='button' hidden>Show</button></div>" +
                     "<div class='job-folder'></div><div class='job-state'></div><progress max='1' value='0'></progress>";
    item.querySelector(".job-title").textContent = job.destination + ": " + plural(job.files.length, "file", "files");
    item.querySelector(".job-folder").textContent = job.folder;
    item.querySelector("button").addEventListener("click", function () { call("PublishWindowRevealJob", [job.folder]); });
    $("jobs").appendChild(item);
    $("no-jobs").hidden = true;
    return item;
  }

  function showState(job, text, progress, finished, failed) {
    var row = known[job.id].row;
    row.querySelector(".job-state").textContent = text;
    var bar = row.querySelector("progress");
    if (progress === null) bar.removeAttribute("value"); else bar.value = progress;
    row.classList.toggle("failed", !!failed);
    row.classList.toggle("finished", !!finished);
    row.querySelector("button").hidden = !finished || failed;
    $("clear-finished").disabled = !document.querySelector("#jobs .finished");
  }

  function finish(job, exported, error) {
    var n = job.files.length;
    var text = error || ("Exported " + exported.length + " of " + plural(n, "file", "files"));
    if (!error && exported.length === n) text = "Exported " + plural(n, "file", "files");
    showState(job, text, 1, true, !!error);
    sendEvent("PublishWindowJobFinish", { job: job.id, state: "finished", exported: exported, error: error || "" });
    running = null;
    if (queue.length) runNext();
    else call("PublishWindowAllJobsPublished");
  }

  function runNext() {
    if (running || !queue.length) return;
    var job = (running = queue.shift());
    var step = function (text, progress) {
      showState(job, text, progress);
      sendEvent("PublishWindowJobUpdate", { job: job.id, state: "working", text: text });
    };
    sendEvent("PublishWindowJobStart", { job: job.id, state: "started", files: job.files.length });
    step("Preparing " + plural(job.files.length, "file", "files") + "\u2026", null);
    call("PublishWindowMakeTempFolder").then(function (folder) {
      if (!folder) return finish(job, [], "Kelvra could not make a folder for the renditions.");
      var options = "<options><tempPath>" + esc(folder) + "</tempPath>";
      Object.keys(job.options).forEach(function (key) {
        options += "<" + key + ">" + esc(job.options[key]) + "</" + key + ">";
      });
      options += "</options>";
      var done = new Promise(function (resolve) { prepared = resolve; });
      return call("PublishWindowPrepareFiles", [options, request("files", [], job.files)]).then(function (started) {
        if (started !== "true") return finish(job, [], "None of the files could be exported.");
        return done.then(function (assets) {
          step("Saving in " + job.folder + "\u2026", 0.5);
          var renditions = assets.map(function (a) { return a.rendition; });
          return call("PublishWindowCopyFiles", [job.folder, request("files", [], renditions)]).then(function (answer) {
            var exported = parseAssets(answer).map(function (a) { return a.rendition; });
            if (!exported.length) return finish(job, [], "Nothing could be saved in " + job.folder + ".");
            finish(job, exported, "");
          });
        });
      });
    });
  }

  handlers.addPublishJobToQueue = function (v) {
    var job;
    try { job = JSON.parse(v[0]); } catch (e) { return; }
    // A job sent before the page had started comes again once it has.
    if (!job || !job.id || known[job.id] || !Array.isArray(job.files)) return;
    known[job.id] = { job: job, row: jobRow(job) };
    showState(job, "Waiting", 0);
    queue.push(job);
    if (app.mode === "window") runNext();
  };

  handlers.filePrepComplete = function (v) {
    var resolve = prepared;
    prepared = null;
    if (resolve) resolve(parseAssets(v[0]));
  };

  function startWindow() {
    $("window").hidden = false;
    $("clear-finished").addEventListener("click", function () {
      Array.prototype.forEach.call(document.querySelectorAll("#jobs .finished"), function (row) { row.remove(); });
      $("no-jobs").hidden = !!document.querySelector("#jobs li");
      $("clear-finished").disabled = true;
    });
    call("PublishWindowCreationComplete");
    runNext();
  }

  // The channel comes up once the page has loaded.
  window.addEventListener("load", function () {
    new QWebChannel(qt.webChannelTransport, function (channel) {
      host = channel.objects.kelvraHost;
      waiting.splice(0).forEach(function (send) { send(); });
      call("onPublishInitApp");
    });
  });
})();
