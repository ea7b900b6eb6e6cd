// The script class "SortCriterion": a key, its value type and where the value comes from.

expectCode(function () { new SortCriterion('a', 'string'); }, 20);
expect(new SortCriterion('size', 'number', 'core.immediate.size').displayName, 'size');
expect(new SortCriterion('size', 'number', 'core.immediate.size').infosetMember, 'core.immediate.size');
expect(new SortCriterion('size', 'number', 'core.immediate.size', 'Size').displayName, 'Size');
// Another case of the kind's name: kind 0 and the last part alone.
expect(new SortCriterion('w', 'number', 'core.QuickMetadata.width').infosetMember, 'width');
// Four parts leave kind 0 and no member.
expect(new SortCriterion('w', 'number', 'core.a.b.c').infosetMember, '');
expect(new SortCriterion('w', 'number', 'myInfoset.width').infosetMember, 'myInfoset.width');
// Five arguments: the XMP form.
expect(new SortCriterion('iso', 'number', 'http://ns.adobe.com/exif/1.0/', 'ISOSpeedRatings', 'ISO').xmpNamespace,
       'http://ns.adobe.com/exif/1.0/');
expect(new SortCriterion('iso', 'number', 'http://ns.adobe.com/exif/1.0/', 'ISOSpeedRatings', 'ISO').xmpUri,
       'ISOSpeedRatings');
expect(new SortCriterion('iso', 'number', 'ns', 'p', 'ISO').infosetMember, '');
expect(new SortCriterion('iso', 'number', 'ns', 'p', '', 'more').displayName, 'iso');
expect(new SortCriterion(1, 2, 3).name + new SortCriterion(1, 2, 3).type, '12');
expect((function () { var c = new SortCriterion('a', 'b', 'c'); c.displayName = ''; return c.displayName; })(), '');
expect((function () { var c = new SortCriterion('a', 'b', 'c'); c.infosetMember = 'core.item.canDelete';
                      return c.infosetMember; })(), 'core.item.canDelete');
expect((function () { var c = new SortCriterion('a', 'b', 'core.item.canDelete'); c.infosetMember = 'core.x';
                      return c.infosetMember; })(), 'core.item.canDelete');
expect((function () { var c = new SortCriterion('a', 'b', 'c'); c.xmpUri = 7; c.name = 'n';
                      return c.xmpUri + c.name; })(), '7n');
