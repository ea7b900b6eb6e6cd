// The search definition classes: "SearchDefinition", "SearchCriteria" and the
// pairs "Operand", "Rank", "Scope" and "QuickSearchItem".

expectCode(function () { new SearchDefinition([], 0, []); }, 20);
expectCode(function () { new SearchCriteria('f'); }, 20);
expectCode(function () { new Operand('v'); }, 20);
expectCode(function () { new Rank('v'); }, 20);
expectCode(function () { new Scope(); }, 20);
expectCode(function () { new QuickSearchItem('v'); }, 20);

function names(pairs) {
  var out = [];
  for (var i = 0; i < pairs.length; i++) out.push(pairs[i].valueName + '=' + pairs[i].displayName);
  return out.join(',');
}

// Pairs read back in order, as new objects each time.
var d = new SearchDefinition([], 25, [new Rank('date', 'Date'), new Rank('size', 'Size')], [new Scope('all', 'All')]);
expect(names(d.ranks), 'date=Date,size=Size');
expect(names(d.scopeSpecifiers), 'all=All');
expect(d.defaultResultsLimit, 25);
expect(d.ranks[0].displayName, 'Date');
expect(d.quickSearchMenuItems.length, 0);
expect(new SearchDefinition([], 0, [], []).ranks.length, 0);
// Assignments add; entries of another class are skipped.
expect((function () {
  var e = new SearchDefinition([], 0, [], []), r = [new Rank('a', 'A'), new Scope('s', 'S')];
  e.ranks = r; e.ranks = r;
  return names(e.ranks);
})(), 'a=A,a=A');
expect((function () {
  var e = new SearchDefinition([], 0, [], []);
  e.quickSearchMenuItems = [new QuickSearchItem('q', 'Quick'), 'text', {valueName: 'x', displayName: 'y'}];
  return names(e.quickSearchMenuItems);
})(), 'q=Quick');

// Criteria.
var c = new SearchCriteria('keywords', 'date');
expect(c.searchField + '|' + c.operandType + '|' + c.searchFieldDisplay + '|' + c.operands.length, 'keywords|date||0');
expect(c.searchFieldSort, false);
expect(new SearchCriteria('f', 'Date').operandType, 'string');
expect(new SearchCriteria('f', 'nosuch').operandType, 'string');
expect(new SearchCriteria('f', 'boolean', 'Field', [new Operand('1', 'Yes'), new Rank('r', 'R')]).operandType +
       ' ' + names(new SearchCriteria('f', 'boolean', 'Field', [new Operand('1', 'Yes'), new Rank('r', 'R')]).operands),
       'boolean 1=Yes');
expect((function () {
  var k = new SearchCriteria('f', 'integer');
  k.operandType = 'Float';
  var kept = k.operandType;
  k.operatorTypesToDisable = ['contains', 'nosuch', 'endsWith'];
  return kept + ' ' + k.operatorTypesToDisable.join();
})(), 'integer contains,endsWith');
// A criterion changed after it was appended leaves the definition's copy.
expect((function () {
  var k = new SearchCriteria('name', 'string', 'Name'), e = new SearchDefinition([k], 0, [], []);
  k.searchField = 'changed';
  e.criteriaList = [new SearchCriteria('*', 'string', '*DIVIDER*'), 7];
  var list = e.criteriaList;
  return list.length + ' ' + list[0].searchField + ' ' + list[1].searchFieldDisplay;
})(), '2 name *DIVIDER*');
expect((function () { var o = new Operand(1, 2); o.valueName = 3; return o.valueName + o.displayName; })(), '32');
