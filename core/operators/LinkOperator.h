//===- core/operators/LinkOperator.h - A link that makes nothing ----------===//
//
// What a file-system folder or the computer answers when nodes are linked
// into it: an operator without sources or target whose operations do no
// work. No alias or symbolic link is made anywhere. It keeps its first
// statuses for good (incomplete, not started, no counts, no callback) and
// never sends a message, so a caller that waits for it to complete waits
// in vain and should not wait.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_OPERATORS_LINKOPERATOR_H
#define CORE_OPERATORS_LINKOPERATOR_H

#include <boost/shared_ptr.hpp>

#include "core/services/Operator.h"

namespace KelvraCore {

class LinkOperator final : public Operator {
public:
  static boost::shared_ptr<LinkOperator> Create() {
    return boost::shared_ptr<LinkOperator>(new LinkOperator());
  }
  void Start() override {}
  void Stop() override {}
  bool Resume() override { return false; }

private:
  LinkOperator() = default;
};

} // namespace KelvraCore

#endif
