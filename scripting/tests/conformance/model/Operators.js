// The script operator classes "ModalOperator" and "ProgressOperator".

// Construction never fails; the class decides the type and the UI.
var m = new ModalOperator();
expect(m.showUi, false);
expect(m.sources.length, 0);
expect(m.operationStatus, 'invalid'); // no getOperationStatus function yet
var p = new ProgressOperator('modal', []);
expect(p.showUi, true);
expect(p.timeout, 0);
expect(typeof Operator, 'undefined'); // the base class is not offered

// The function holder keeps what the script stores, and the getters call it.
var q = new ProgressOperator();
expect(typeof q.getOperationStatus, 'undefined');
q.getOperationStatus = function () { return 'inConflict'; };
q.getProcessingStatus = function () { return 'completed'; };
q.getProgressMessage = function () { return 'Working'; };
q.getPercentageComplete = function () { return 42.7; };
expect(typeof q.getOperationStatus, 'function');
expect(q.operationStatus, 'inConflict');
expect(q.processingStatus, 'completed');
expect(q.progressMessage, 'Working');
expect(q.percentageComplete, 42);
// Writing a status leaves what the function answers.
q.operationStatus = 'succeeded';
expect(q.operationStatus, 'inConflict');
q.getOperationStatus = function () { return 'Succeeded'; };
expect(q.operationStatus, 'invalid');

// Members of the operator's own fields.
var r = new ModalOperator();
r.percentageComplete = 150;
r.getPercentageComplete = undefined;
r.conflictType = 'fatal';
expect(r.conflictType, 'fatal');
r.conflictType = 'Fatal';
expect(r.conflictType, 'fatal');
r.resolveMethod = 'abort';
r.resolvePolicy = 'applyToAllConflicts';
expect(r.resolveMethod + ' ' + r.resolvePolicy, 'abort applyToAllConflicts');
r.resolveMethod = 'nosuch';
expect(r.resolveMethod, 'abort');
r.conflictMessage = 'fileExists';
expect(r.conflictMessage, 'fileExists');
r.conflictMessage = 'invalid';
expect(r.conflictMessage, 'invalid');
r.conflictMessage = 'Something went wrong';
expect(r.conflictMessage, 'Something went wrong');
r.timeout = -4;
expect(r.timeout, 0);
r.timeout = 12;
expect(r.timeout, 12);
r.result = 5;
expect(r.result, '5');
r.description = 'Tagging';
expect(r.description, 'Tagging');
r.newNames = ['a.jpg', 2];
expect(r.newNames.join(), 'a.jpg,2');
r.newNames = 'not an array';
expect(r.newNames.join(), 'a.jpg,2');
r.showUi = true;
expect(r.showUi, true);
r.cancelRequested = true;
expect(r.cancelRequested, true);
expectCode(function () { r.sources = 'x'; }, 19);
r.target = 'not a thumbnail';
expect(typeof r.target, 'undefined');
