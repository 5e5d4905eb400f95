#pragma once
// The statement texts the form sends.

#include <QString>

namespace treeFormCore {

inline const QString applyRuleCall = QStringLiteral("EXEC APPLY_RULE_ONE ");
inline const QString checkAxiomCall = QStringLiteral("EXEC CHECK_AX ");
inline const QString rulesQuery = QStringLiteral("set nocount on SELECT * FROM RULES ");
inline const QString unifierQuery = QStringLiteral("set nocount on SELECT * FROM UNIFIER ");

// The call of CHECK_RULES1_MAIN with the formula as its one string literal. Every quote in the
// formula is doubled, so whatever the formula holds it stays inside the literal.
inline QString checkRulesCall(QString formula) {
    return QStringLiteral("EXEC CHECK_RULES1_MAIN '") +
           formula.replace(u'\'', QStringLiteral("''")) + u'\'';
}

} // namespace treeFormCore
