// The script class "Preferences" over the program's preference store.

var p = new Preferences();

// Defaults of the store's cached getters.
expect(p.showName, true);
expect(p.ShowLabels, true);
expect(p.LabelCtrlKey, true);
expect(p.ShowToolTips, false);
expect(p.KeywordReadHierarchical, true);
expect(p.KeywordOutputDelimiter, '|');
expect(p.KeywordInputDelimiters.length, 0);
expect(p.StackFrameRate, '29.97');
expect(p.CacheSize, 100000);
expect(p.FileSize, 1000);
expect(p.MRUCount, 10);
expect(p.ThrottleDelayNewChildren, 50);
expect(p.ThrottleLongDelayGoodChildren, 200);
expect(p.AudioAutoPlay, true);
expect(p.VideoAutoPlay, false);
expect(p.PreferencePanel, 1);
expect(p.AccentColor, 'System');
expect(p.Label1, 'Select');
expect(p.Label5, 'To Do');
expect(p.extraMetadata.length, 4);
expect(p.extraMetadata[0], undefined);

// Booleans and numbers read back as written.
p.ShowToolTips = true;
expect(p.ShowToolTips, true);
p.HideUnknownOpeners = 1;
expect(p.HideUnknownOpeners, true);
p.PreferencePanel = 3;
expect(p.PreferencePanel, 3);
p.ThrottleDelayGoodChildren = 75;
expect(p.ThrottleDelayGoodChildren, 75);
p.Label2 = 'Second Look';
expect(p.Label2, 'Second Look');
p.UIBrightness = 100;
expect(p.UIBrightness, 100);

// Refused and ignored values.
expectCode(function () { p.ThumbnailQuality = 'fine'; }, 19);
expectCode(function () { p.extraMetadata = 3; }, 19);
expectCode(function () { p.SomeObject = [1, 2]; }, 44);
p.StackFrameRate = '12';
expect(p.StackFrameRate, '29.97');
p.KeywordOutputDelimiter = 'x';
expect(p.KeywordOutputDelimiter, '|');

// The methods.
expect(p.resetWarningDialogs(), undefined);
p.Mine = 'kept';
p.clear('Other');
expect(p.Mine, 'kept');
p.clear('Mine');
expect(p.Mine, undefined);
