// The methods of "app": argument counts answer 20, argument types 19,
// before anything changes.

// Collections
expectCode(function () { app.createCollection(); }, 20);
expectCode(function () { app.createCollection(5); }, 19);
expectCode(function () { app.deleteCollection(); }, 20);
expectCode(function () { app.deleteCollection('not a collection'); }, 19);
expectCode(function () { app.getCollectionMembers(); }, 20);
expectCode(function () { app.isCollectionMember({}); }, 20);
expectCode(function () { app.isCollectionMember({}, {}); }, 19);
expectCode(function () { app.addCollectionMember({}); }, 20);
expectCode(function () { app.removeCollectionMember({}, []); }, 19);
expectCode(function () { app.renameCollection({}); }, 20);
expectCode(function () { app.renameCollection({}, 'x'); }, 19);

// Files and caches
expectCode(function () { app.acquirePhysicalFiles(); }, 20);
expectCode(function () { app.acquirePhysicalFiles('a'); }, 20);
expect(app.acquirePhysicalFiles([]), false);
expectCode(function () { app.preflightFiles(); }, 20);
expect(app.preflightFiles([]), true);
expectCode(function () { app.createBackingThumbnail('x'); }, 20);
expectCode(function () { app.createBackingThumbnail('no such handler', 'p'); }, 19);
expect(app.purgeFolderCache(), undefined);
expect(app.purgeFolderCache('a', 'b'), undefined);
expect(app.purgeAllCaches(), undefined);
expectCode(function () { app.exportKeywordsToFile(); }, 20);
expectCode(function () { app.importKeywordsFromFile(); }, 20);
expectCode(function () { app.makeSearch(); }, 20);
expectCode(function () { app.makeSearch(1, 2, 3); }, 20);
expectCode(function () { app.makeSearch('scope', {}); }, 20);

// Registrations
expectCode(function () { app.registerBrowseScheme(); }, 20);
expectCode(function () { app.registerLinkHandler('ombrelconnect'); }, 20);
expectCode(function () { app.unregisterLinkHandler(); }, 20);
expect(app.unregisterLinkHandler('ombrelconnect'), false);
expectCode(function () { app.registerExtension(); }, 20);
expectCode(function () { app.registerExtension({}); }, 19);
expectCode(function () { app.registerPrefix('p'); }, 20);
expectCode(function () { app.unregisterPrefix('p'); }, 20);
expectCode(function () { app.registerPrefix('', {}); }, 19);
expectCode(function () { app.registerPrefix('undefined', {}); }, 19);
expectCode(function () { app.registerPrefix('p', 'not an object'); }, 19);
expect(app.registerPrefix('p', { name: 'noSuchHandler' }), false);
expectCode(function () { app.registerInfoset({}); }, 20);
expectCode(function () { app.registerInfoset({ name: 'noSuchHandler' }, {}); }, 19);
expectCode(function () { app.unregisterInfoset({ name: 'noSuchHandler' }, {}); }, 19);
expectCode(function () { app.registerInspectorPanel(); }, 20);
expect(app.registerInspectorPanel({}), false);
expect(app.unregisterPivotPanel({}), false);
expectCode(function () { app.registerSortCriteriaForMimeType('image/jpeg'); }, 19);
expectCode(function () { app.unregisterSortCriteriaForMimeType(); }, 19);
expectCode(function () { app.addCustomRoot(); }, 20);
expectCode(function () { app.addCredits('t'); }, 20);
expectCode(function () { app.removeLegalNotice(); }, 20);
expect(app.addCredits('Title', 'Text'), undefined);
expect(app.removeCredits('Title'), undefined);

// The application, scripts and the shell
expect(app.beep(), undefined);
expectCode(function () { app.openUrl(); }, 20);
expectCode(function () { app.launchHelp(); }, 20);
expectCode(function () { app.launchHelp('topic'); }, 19);
expect(app.launchHelp({ product: 'Kelvra', topic: 'x' }), false);
expectCode(function () { app.runSlideshow(); }, 20);
expectCode(function () { app.enqueueOperation(); }, 20);
expectCode(function () { app.enqueueOperation(5); }, 19);
expectCode(function () { app.operationChanged(); }, 20);
expectCode(function () { app.operationChanged(5); }, 20);
expect(app.isProcessingJob(), false);
expectCode(function () { app.scheduleTask('x', '5', false); }, 19);
expectCode(function () { app.scheduleTask('x', 5, 'no'); }, 19);
expectCode(function () { app.cancelTask(); }, 20);
expectCode(function () { app.system(); }, 19);
expect(app.system('exit 0'), 0);
expect(app.system('exit 3') !== 0, true);
expect(app.log('a line'), undefined);
expect(app.initializeOpera(), undefined);

// Timing answers nothing while performance tracking is off.
expect(app.clearPerformanceData('nonsense'), undefined);
expect(app.getDraftThumbnailingTime(), undefined);
expect(app.getLastDirFileListTime(), undefined);
