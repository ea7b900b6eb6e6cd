// The script class "PreferencesDialog" without a dialog: as an object kept past its dialog's "destroy" event.

expect(new PreferencesDialog().toString(), '[object PreferencesDialog]');
expectCode(function () { new PreferencesDialog().addPanel('A'); }, 1);
expect(new PreferencesDialog().close(), undefined);
expect(new PreferencesDialog().close(false), undefined);
