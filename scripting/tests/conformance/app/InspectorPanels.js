// The script classes "PivotPanel" and "InspectorPanel" and their registration through "app".

expectCode(function () { new InspectorPanel(); }, 20);
expect((function () { var p = new InspectorPanel('T');
                      return [p.visible, p.wide, p.sortPosition, p.displayInInspector, p.displayTitle].join(); })(),
       'true,false,0,true,');
expect((function () { var p = new PivotPanel('T', 'D', false, true, 7);
                      return [p.title, p.displayTitle, p.visible, p.wide, p.sortPosition].join(); })(), 'T,D,false,true,7');
expect(new InspectorPanel('T', '', true, false, 300).sortPosition, 1);
expect(new InspectorPanel('T').toString(), '[object InspectorPanel]');
expect((function () { var p = new InspectorPanel('T'); var out = [];
                      [0, 101, -3, 100].forEach(function (n) { p.sortPosition = n; out.push(p.sortPosition); });
                      return out.join(); })(), '1,1,1,100');
expect(new InspectorPanel('My Panel').flyoutMenuId, 'Kelvra/Inspector/PanelFlyoutMenu/MyPanel');
expect(new InspectorPanel('my  big Panel').flyoutMenuId, 'Kelvra/Inspector/PanelFlyoutMenu/mybigPanel');
expect((function () { var p = new InspectorPanel('T'); p.wide = true; p.displayInInspector = false;
                      return [p.wide, p.displayInInspector].join(); })(), 'true,false');

// Panelettes.
expect((function () { var p = new InspectorPanel('T'); var a = new TextPanelette('a', '', '', []);
                      return [p.registerPanelette(a), p.registerPanelette(a)].join(); })(), 'true,false');
expect((function () { var p = new InspectorPanel('T'); p.registerPanelette(new TextPanelette('Name', '', '', []));
                      return p.registerPanelette(new TextPanelette('NAME', '', '', [])); })(), false);
expectCode(function () { var a = new TextPanelette('a', '', '', []); new InspectorPanel('T').registerPanelette(a, a); }, 20);
expect(new InspectorPanel('T').registerPanelette(7), false);
expect(new InspectorPanel('T').unregisterPanelette(new TextPanelette('a', '', '', [])), false);
expect((function () { var p = new InspectorPanel('T');
                      p.registerPanelette(new TextPanelette('a', '', '', []));
                      p.registerPanelette(new ThumbnailPanelette('b', '', '', []));
                      p.registerPanelette(new IconListPanelette('c', '', '', []));
                      var before = p.panelettes.map(function (x) { return x.toString() + x.name; }).join();
                      return [before, p.unregisterPanelette(new TextPanelette('B', '', '', [])),
                              p.panelettes.length].join('|'); })(),
       '[object TextPanelette]a,[object ThumbnailPanelette]b,[object IconListPanelette]c|true|2');

// Registration.
expect((function () { var p = new InspectorPanel('Scripted');
                      var r = [app.registerInspectorPanel(p), app.registerInspectorPanel(new PivotPanel('scripted'))];
                      var listed = app.inspectorPanels.filter(function (x) { return x.title == 'Scripted'; });
                      r.push(listed.length, listed[0].toString(), app.pivotPanels.filter(function (x) {
                        return x.title == 'Scripted'; })[0].toString());
                      // A listed object shares the registered model.
                      listed[0].wide = true; r.push(p.wide);
                      r.push(app.unregisterInspectorPanel(p), app.unregisterInspectorPanel(p));
                      return r.join(); })(),
       'true,false,1,[object InspectorPanel],[object PivotPanel],true,true,false');
// A registered panel renamed through "title" stays registered under its new title.
expect((function () { var p = new InspectorPanel('Before'); app.registerInspectorPanel(p);
                      p.title = 'After';
                      var titles = app.inspectorPanels.map(function (x) { return x.title; });
                      var r = [titles.indexOf('Before'), titles.indexOf('After') >= 0];
                      r.push(app.unregisterInspectorPanel(p));
                      return r.join(); })(), '-1,true,true');
// A panelette renamed while a registered panel holds it keeps its place in the panel.
expect((function () { var p = new InspectorPanel('Holder'); var a = new TextPanelette('old', '', '', []);
                      p.registerPanelette(a); app.registerInspectorPanel(p);
                      a.name = 'new';
                      var r = [a.name, p.panelettes.length, p.panelettes[0].name];
                      r.push(app.unregisterInspectorPanel(p));
                      return r.join(); })(), 'new,1,new,true');
