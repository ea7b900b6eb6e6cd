// The script classes "SearchCondition", "SearchSpecification" and "SearchDetails".

expectCode(function () { new SearchCondition('filename', 'equals'); }, 20);
var c = new SearchCondition('filename', 'contains', 'IMG', 'x');
expect([c.searchField, c.operatorType, c.operand, c.secondaryOperand].join('|'), 'filename|contains|IMG|x');
expect(new SearchCondition('f', 'doesNotEqual', 'v').operatorType, 'doesNotEqual');
expect(new SearchCondition('f', 'notAWord', 'v').operatorType, 'exists');
// Words are matched exactly; an unknown word leaves the operator.
expect((function () { var d = new SearchCondition('f', 'greater', 'v'); d.operatorType = 'notEquals';
                      return d.operatorType; })(), 'greater');
expect((function () { var d = new SearchCondition('f', 'greater', 'v'); d.operatorType = 'Less';
                      return d.operatorType; })(), 'greater');
expect((function () { var d = new SearchCondition('f', 'greater', 'v'); d.operatorType = 'endsWith';
                      d.operand = 5; return d.operatorType + d.operand; })(), 'endsWith5');

expectCode(function () { new SearchSpecification([c], 'and', 10, 'ascending', 'name'); }, 20);
expectCode(function () { new SearchSpecification([c, 'no'], 'and', 10, 'ascending', 'name', []); }, 19);
var s = new SearchSpecification([c], 'or', 25, 'descending', 'name', ['kelvra:fs:file:///a', 'recursive']);
expect([s.conjunction, s.maximumResults, s.rankOrdering, s.rankField, s.scopeSpecifiers.join(',')].join('|'),
       'or|25|descending|name|kelvra:fs:file:///a,recursive');
// Six arguments: an empty quick-search item and value.
expect(s.quickSearchItem + s.quickSearchValue, '');
expect(new SearchSpecification([], 'and', 0, 'ascending', '', [], 'filename', 'abc').quickSearchValue, 'abc');
expect(new SearchSpecification([], 'AND', 0, 'Descending', '', []).conjunction, 'and');
expect(new SearchSpecification([], 'or', 0, 'Descending', '', []).rankOrdering, 'ascending');
expect((function () { var t = new SearchSpecification([], 'or', 0, 'descending', '', []);
                      t.conjunction = 'And'; t.rankOrdering = 'Ascending';
                      return t.conjunction + t.rankOrdering; })(), 'ordescending');
// Condition lists append; scopes replace.
expect((function () { var t = new SearchSpecification([], 'and', 0, 'ascending', '', []);
                      var two = [new SearchCondition('a', 'exists', ''), new SearchCondition('b', 'exists', '')];
                      t.conditionList = two; t.conditionList = two; return t.conditionList.length; })(), 4);
expect((function () { var t = new SearchSpecification([], 'and', 0, 'ascending', '', []);
                      t.conditionList = [new SearchCondition('a', 'exists', ''), 3, {}]; return t.conditionList.length; })(),
       1);
expect((function () { var t = new SearchSpecification([], 'and', 0, 'ascending', '', ['x']);
                      t.scopeSpecifiers = ['a', 'b']; t.scopeSpecifiers = ['c']; return t.scopeSpecifiers.join(); })(), 'c');
// Conditions read out are copies.
expect((function () { s.conditionList[0].operand = 'changed'; return s.conditionList[0].operand; })(), 'IMG');

expectCode(function () { new SearchDetails(s); }, 20);
expectCode(function () { new SearchDetails(s, ''); }, 20);
expectCode(function () { new SearchDetails(c, 'kelvra:fs:file:///a'); }, 20);
expectCode(function () { new SearchDetails('s', 'kelvra:fs:file:///a'); }, 20);
var d = new SearchDetails(s, 'kelvra:fs:file:///a');
expect(d.searchTargetUri, 'kelvra:fs:file:///a');
expect(d.searchSpecification.maximumResults, 25);
expectCode(function () { d.searchSpecification = c; }, 19);
expect(d.searchSpecification.conjunction, 'or');
