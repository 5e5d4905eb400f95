/*
 * Holds the SQL script that the window tests pass to the server: tables DERIV and DERIV2 of
 * five-column derivation rows, procedures returning them in ord order, and the RULES and UNIFIER
 * tables. CHECK_RULES1_MAIN stores each @formula in CALLS before returning DERIV, so a test can
 * read back what it sent.
 */
#pragma once
// The database behind the window tests: two derivations, the rules and the unifier, and a
// CHECK_RULES1_MAIN that records every formula it receives.

namespace treeFormTest {

// DERIV lists id 3 before its parent 1; kind '\neg   ' and rule 'R˅  ' keep trailing blanks, and
// one SIDE is NULL.
inline const char* const formDatabase = R"sql(
CREATE TABLE DERIV (ord INT, c1 NVARCHAR(10), id INT, c3 NVARCHAR(10), parent INT, kind NVARCHAR(20))
GO
INSERT INTO DERIV VALUES (1, 'a', 3, 'x', 1, '\neg   '), (2, 'b', 1, 'x', 0, '\seq'),
  (3, 'c', 2, 'x', 1, 'p'), (4, 'd', 4, 'x', 3, '\lor'), (5, 'e', 5, 'x', 4, 'q'),
  (6, 'f', 6, 'x', 4, 'r')
GO
CREATE TABLE DERIV2 (ord INT, c1 NVARCHAR(10), id INT, c3 NVARCHAR(10), parent INT, kind NVARCHAR(20))
GO
INSERT INTO DERIV2 VALUES (1, 'a', 10, '', 0, '\land'), (2, 'b', 5, '', 10, '\neg'),
  (3, 'c', 7, '', 10, 's'), (4, 'd', 11, '', 5, 'u')
GO
CREATE TABLE CALLS (n INTEGER PRIMARY KEY, formula NVARCHAR(4000))
GO
CREATE PROCEDURE CHECK_RULES1_MAIN @formula NVARCHAR(4000) AS SET NOCOUNT ON;
  INSERT INTO CALLS (formula) VALUES (@formula);
  SELECT c1, id, c3, parent, kind FROM DERIV ORDER BY ord
GO
CREATE PROCEDURE APPLY_RULE_ONE AS SELECT c1, id, c3, parent, kind FROM DERIV2 ORDER BY ord
GO
CREATE PROCEDURE CHECK_AX AS SELECT c1, id, c3, parent, kind FROM DERIV ORDER BY ord
GO
CREATE TABLE RULES (NUM INT, RULE NVARCHAR(20), SIDE NVARCHAR(10))
GO
INSERT INTO RULES VALUES (1, 'R∧', 'L'), (2, 'R˅  ', NULL), (3, '¬L', 'R')
GO
CREATE TABLE UNIFIER (REF1 INT, VAR1 NVARCHAR(10), REF2 NVARCHAR(10), TERM NVARCHAR(20))
GO
INSERT INTO UNIFIER VALUES (7, 'X', '4', ''), (8, 'Y', '1', '[a,b]'), (9, 'Z', '3', 't')
GO
)sql";

} // namespace treeFormTest
