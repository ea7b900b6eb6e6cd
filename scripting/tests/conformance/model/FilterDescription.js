// The script class "FilterDescription": a filter panel category.

expectCode(function () { new FilterDescription('a', 'b', 'date', 'core.immediate.creationDate'); }, 20);
var f = new FilterDescription('created', 'Date Created', 'date', 'core.immediate.creationDate', true);
expect(f.infosetMember, 'core.immediate.creationDate');
expect(f.isExclusive, true);
expect(f.filterType, 'date');
expect(f.closedValueList.length, 0);
expect(f.xmpNamespace, '');
expect(new FilterDescription('n', 'N', 'number', 'plainMember', false).infosetMember, 'plainMember');
// A Boolean sixth argument: the XMP form without a closed list.
var x = new FilterDescription('iso', 'ISO', 'number', 'http://ns.adobe.com/exif/1.0/', 'ISOSpeedRatings', true);
expect(x.xmpNamespace + '|' + x.xmpProperty + '|' + x.isExclusive + '|' + x.closedValueList.length,
       'http://ns.adobe.com/exif/1.0/|ISOSpeedRatings|true|0');
expect(x.infosetMember, '');
var xl = new FilterDescription('iso', 'ISO', 'number', 'ns', 'p', false, ['100', 200]);
expect(xl.closedValueList.join('|'), '100|200');
// An array sixth argument: the infoset form with that closed list.
var l = new FilterDescription('lab', 'Label', 'label', 'core.quickMetadata.label', false, ['Red', 'Green']);
expect(l.closedValueList.join('|') + '|' + l.xmpNamespace, 'Red|Green|');
// The display name falls back to the name.
expect(new FilterDescription('kw', '', 'stringList', 'core.metadata.keywords', false).displayName, 'kw');
// Writing a list appends.
expect((function () { var d = new FilterDescription('a', 'b', 'string', 'm', false);
                      d.closedValueList = ['one']; d.closedValueList = ['two']; return d.closedValueList.join(); })(),
       'one,two');
// Filter type words: ASCII case ignored; unknown words and "unknown" read back "unknown".
expect(new FilterDescription('a', 'b', 'ORIENTATION', 'm', false).filterType, 'orientation');
expect(new FilterDescription('a', 'b', 'StringList', 'm', false).filterType, 'stringList');
expect(new FilterDescription('a', 'b', 'unknown', 'm', false).filterType, 'unknown');
expect(new FilterDescription('a', 'b', 'size', 'm', false).filterType, 'unknown');
expect((function () { var d = new FilterDescription('a', 'b', 'date', 'm', false); d.filterType = 'RATING';
                      return d.filterType; })(), 'rating');
expect((function () { var d = new FilterDescription('a', 'b', 'date', 'core.item.canDelete', false);
                      d.infosetMember = 'core.item'; return d.infosetMember; })(), 'core.item.canDelete');
expect((function () { var d = new FilterDescription('a', 'b', 'date', 'm', 0); d.isExclusive = 1;
                      return d.isExclusive; })(), true);
expect(new FilterDescription('a', 'b', 'RaTiNg', 'm', false).filterType, 'rating');
expect(new FilterDescription('a', 'b', '', 'm', false).filterType, 'unknown');
// An empty closed list reads back as an empty array, never as undefined.
expect(Array.isArray(new FilterDescription('a', 'b', 'date', 'm', false).closedValueList), true);
