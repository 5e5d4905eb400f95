-- The sample database TESSALY: the tables RULES and UNIFIER and the procedures CHECK_RULES1_MAIN,
-- APPLY_RULE_ONE and CHECK_AX that the proof tree form calls. Not a prover: a few formulas have
-- prepared derivations, stepped through with APPLY_RULE_ONE and CHECK_AX; any other formula
-- gets a derivation of one sequent. Formulas are written with \neg, \lor, \land and atoms,
-- e.g. "p \lor \neg p".
--
-- A derivation row: STEP (not read by the form), NODE_ID, RULE_NO (not read), PARENT_ID (0 for
-- the top) and KIND: "\seq", "\neg", "\lor", "\land" or an atom's own text. Rows are stored in
-- an order where some children come before their parents, as a real checker may answer.
-- "GO" lines separate batches; each procedure is one batch.

CREATE TABLE RULES (NUM INT, RULE NVARCHAR(40), SIDE VARCHAR(10));
CREATE TABLE UNIFIER (REF1 INT, VAR1 NVARCHAR(20), REF2 INT, TERM NVARCHAR(200));

-- The rules of the calculus, shown until the first check replaces them.
INSERT INTO RULES VALUES
    (1, '\lor R', 'right'), (2, '\land R', 'right'), (3, '\neg R', 'right'),
    (4, '\lor L', 'left'), (5, '\land L', 'left'), (6, '\neg L', 'left'), (7, 'ax', 'both');

CREATE TABLE SAMPLE_FORMULA (FORMULA_ID INT PRIMARY KEY, FORMULA NVARCHAR(4000));
-- Stage 0 follows CHECK_RULES1_MAIN; 'apply' stages follow APPLY_RULE_ONE in order; the
-- 'axiom' stage follows CHECK_AX.
CREATE TABLE SAMPLE_STAGE (FORMULA_ID INT, STAGE INT, KIND VARCHAR(10));
CREATE TABLE SAMPLE_DERIVATION (FORMULA_ID INT, STAGE INT, ROW_ORDER INT, STEP NVARCHAR(10),
    NODE_ID INT, RULE_NO SMALLINT, PARENT_ID INT, KIND NVARCHAR(4000));
CREATE TABLE SAMPLE_RULES (FORMULA_ID INT, STAGE INT, NUM INT, RULE NVARCHAR(40), SIDE VARCHAR(10));
CREATE TABLE SAMPLE_UNIFIER (FORMULA_ID INT, STAGE INT, REF1 INT, VAR1 NVARCHAR(20), REF2 INT,
    TERM NVARCHAR(200));
-- The formula being worked on (0: one not prepared) and its stage.
CREATE TABLE SAMPLE_STATE (FORMULA_ID INT, STAGE INT);
INSERT INTO SAMPLE_STATE VALUES (0, 0);

INSERT INTO SAMPLE_FORMULA VALUES (1, 'p'), (2, 'p \lor \neg p'), (3, '\neg (p \land \neg p)');

-- "p": nothing to apply; the sequent is an axiom.
INSERT INTO SAMPLE_STAGE VALUES (1, 0, 'check'), (1, 9, 'axiom');
INSERT INTO SAMPLE_DERIVATION VALUES
    (1, 0, 1, 's0', 2, 0, 1, 'p'),
    (1, 0, 2, 's0', 1, 0, 0, '\seq');
INSERT INTO SAMPLE_DERIVATION
    SELECT FORMULA_ID, 9, ROW_ORDER, 's9', NODE_ID, RULE_NO, PARENT_ID, KIND
    FROM SAMPLE_DERIVATION WHERE FORMULA_ID = 1 AND STAGE = 0;
INSERT INTO SAMPLE_RULES VALUES (1, 9, 1, 'ax', 'both');
INSERT INTO SAMPLE_UNIFIER VALUES (1, 9, 1, 'P', 2, '[p]');

-- "p \lor \neg p": \lor R, then \neg R, then the axiom p |- p.
INSERT INTO SAMPLE_STAGE VALUES (2, 0, 'check'), (2, 1, 'apply'), (2, 2, 'apply'), (2, 9, 'axiom');
INSERT INTO SAMPLE_DERIVATION VALUES
    (2, 0, 1, 's0', 103, 0, 101, '\neg'),
    (2, 0, 2, 's0', 10, 0, 0, '\seq'),
    (2, 0, 3, 's0', 104, 0, 103, 'p'),
    (2, 0, 4, 's0', 101, 0, 10, '\lor'),
    (2, 0, 5, 's0', 102, 0, 101, 'p');
INSERT INTO SAMPLE_DERIVATION
    SELECT FORMULA_ID, 1, ROW_ORDER, 's1', NODE_ID, RULE_NO, PARENT_ID, KIND
    FROM SAMPLE_DERIVATION WHERE FORMULA_ID = 2 AND STAGE = 0;
-- The premise of \lor R; its negation is stored with trailing blanks, as a CHAR column would.
INSERT INTO SAMPLE_DERIVATION VALUES
    (2, 1, 6, 's1', 203, 1, 202, 'p'),
    (2, 1, 7, 's1', 202, 1, 20, '\neg  '),
    (2, 1, 8, 's1', 201, 1, 20, 'p'),
    (2, 1, 9, 's1', 20, 1, 10, '\seq');
INSERT INTO SAMPLE_DERIVATION
    SELECT FORMULA_ID, 2, ROW_ORDER, 's2', NODE_ID, RULE_NO, PARENT_ID, KIND
    FROM SAMPLE_DERIVATION WHERE FORMULA_ID = 2 AND STAGE = 1;
INSERT INTO SAMPLE_DERIVATION VALUES
    (2, 2, 10, 's2', 30, 2, 20, '\seq'),
    (2, 2, 11, 's2', 301, 2, 30, 'p'),
    (2, 2, 12, 's2', 302, 2, 30, 'p');
INSERT INTO SAMPLE_DERIVATION
    SELECT FORMULA_ID, 9, ROW_ORDER, 's9', NODE_ID, RULE_NO, PARENT_ID, KIND
    FROM SAMPLE_DERIVATION WHERE FORMULA_ID = 2 AND STAGE = 2;
INSERT INTO SAMPLE_RULES VALUES
    (2, 1, 1, '\lor R', 'right'),
    (2, 2, 1, '\lor R', 'right'), (2, 2, 2, '\neg R', 'right'),
    (2, 9, 1, '\lor R', 'right'), (2, 9, 2, '\neg R', 'right'), (2, 9, 3, 'ax', 'both');
INSERT INTO SAMPLE_UNIFIER VALUES
    (2, 9, 1, 'X', 301, ''),
    (2, 9, 2, 'Y', 302, '[p]'),
    (2, 9, 3, 'Z', 101, 'p \lor \neg p');

-- "\neg (p \land \neg p)": rows deepest level first; \neg R, \land L, \neg L, then the axiom.
INSERT INTO SAMPLE_STAGE VALUES
    (3, 0, 'check'), (3, 1, 'apply'), (3, 2, 'apply'), (3, 3, 'apply'), (3, 9, 'axiom');
INSERT INTO SAMPLE_DERIVATION VALUES
    (3, 0, 1, 's0', 6, 0, 5, 'p'),
    (3, 0, 2, 's0', 4, 0, 3, 'p'),
    (3, 0, 3, 's0', 5, 0, 3, '\neg'),
    (3, 0, 4, 's0', 3, 0, 2, '\land'),
    (3, 0, 5, 's0', 2, 0, 1, '\neg'),
    (3, 0, 6, 's0', 1, 0, 0, '\seq');
INSERT INTO SAMPLE_DERIVATION
    SELECT FORMULA_ID, 1, ROW_ORDER, 's1', NODE_ID, RULE_NO, PARENT_ID, KIND
    FROM SAMPLE_DERIVATION WHERE FORMULA_ID = 3 AND STAGE = 0;
INSERT INTO SAMPLE_DERIVATION VALUES
    (3, 1, 7, 's1', 12, 3, 11, 'p'),
    (3, 1, 8, 's1', 7, 3, 1, '\seq'),
    (3, 1, 9, 's1', 8, 3, 7, '\land'),
    (3, 1, 10, 's1', 9, 3, 8, 'p'),
    (3, 1, 11, 's1', 11, 3, 8, '\neg');
INSERT INTO SAMPLE_DERIVATION
    SELECT FORMULA_ID, 2, ROW_ORDER, 's2', NODE_ID, RULE_NO, PARENT_ID, KIND
    FROM SAMPLE_DERIVATION WHERE FORMULA_ID = 3 AND STAGE = 1;
INSERT INTO SAMPLE_DERIVATION VALUES
    (3, 2, 12, 's2', 13, 5, 7, '\seq'),
    (3, 2, 13, 's2', 14, 5, 13, 'p'),
    (3, 2, 14, 's2', 15, 5, 13, '\neg'),
    (3, 2, 15, 's2', 16, 5, 15, 'p');
INSERT INTO SAMPLE_DERIVATION
    SELECT FORMULA_ID, 3, ROW_ORDER, 's3', NODE_ID, RULE_NO, PARENT_ID, KIND
    FROM SAMPLE_DERIVATION WHERE FORMULA_ID = 3 AND STAGE = 2;
INSERT INTO SAMPLE_DERIVATION VALUES
    (3, 3, 16, 's3', 18, 6, 17, 'p'),
    (3, 3, 17, 's3', 17, 6, 13, '\seq'),
    (3, 3, 18, 's3', 19, 6, 17, 'p');
INSERT INTO SAMPLE_DERIVATION
    SELECT FORMULA_ID, 9, ROW_ORDER, 's9', NODE_ID, RULE_NO, PARENT_ID, KIND
    FROM SAMPLE_DERIVATION WHERE FORMULA_ID = 3 AND STAGE = 3;
INSERT INTO SAMPLE_RULES VALUES
    (3, 1, 1, '\neg R', 'right'),
    (3, 2, 1, '\neg R', 'right'), (3, 2, 2, '\land L', 'left'),
    (3, 3, 1, '\neg R', 'right'), (3, 3, 2, '\land L', 'left'), (3, 3, 3, '\neg L', 'left'),
    (3, 9, 1, '\neg R', 'right'), (3, 9, 2, '\land L', 'left'), (3, 9, 3, '\neg L', 'left'),
    (3, 9, 4, 'ax', 'both');
INSERT INTO SAMPLE_UNIFIER VALUES
    (3, 9, 1, 'X', 18, '[p]'),
    (3, 9, 2, 'X', 19, ''),
    (3, 9, 3, 'Y', 3, '');

-- The derivation of the current stage, in stored order.
CREATE VIEW SAMPLE_CURRENT AS
    SELECT d.STEP, d.NODE_ID, d.RULE_NO, d.PARENT_ID, d.KIND, d.ROW_ORDER
    FROM SAMPLE_DERIVATION d JOIN SAMPLE_STATE s
        ON d.FORMULA_ID = s.FORMULA_ID AND d.STAGE = s.STAGE;
GO

-- The rules applied up to the current stage replace RULES.
CREATE PROCEDURE SAMPLE_SHOW_RULES AS
DELETE FROM RULES;
INSERT INTO RULES
    SELECT r.NUM, r.RULE, r.SIDE FROM SAMPLE_RULES r JOIN SAMPLE_STATE s
        ON r.FORMULA_ID = s.FORMULA_ID AND r.STAGE = s.STAGE
    ORDER BY r.NUM;
GO

CREATE PROCEDURE CHECK_RULES1_MAIN @formula NVARCHAR(4000) AS
SET NOCOUNT ON;
UPDATE SAMPLE_STATE SET STAGE = 0, FORMULA_ID = coalesce(
    (SELECT FORMULA_ID FROM SAMPLE_FORMULA WHERE FORMULA = trim(@formula)), 0);
-- A formula without a prepared derivation: one sequent holding the formula as it stands.
DELETE FROM SAMPLE_DERIVATION WHERE FORMULA_ID = 0;
INSERT INTO SAMPLE_DERIVATION VALUES
    (0, 0, 1, 's0', 2, 0, 1, @formula),
    (0, 0, 2, 's0', 1, 0, 0, '\seq');
EXEC SAMPLE_SHOW_RULES;
DELETE FROM UNIFIER;
SELECT STEP, NODE_ID, RULE_NO, PARENT_ID, KIND FROM SAMPLE_CURRENT ORDER BY ROW_ORDER;
GO

CREATE PROCEDURE APPLY_RULE_ONE AS
SET NOCOUNT ON;
UPDATE SAMPLE_STATE SET STAGE = coalesce(
    (SELECT min(g.STAGE) FROM SAMPLE_STAGE g
     WHERE g.FORMULA_ID = SAMPLE_STATE.FORMULA_ID AND g.KIND = 'apply'
       AND g.STAGE > SAMPLE_STATE.STAGE), STAGE);
EXEC SAMPLE_SHOW_RULES;
SELECT STEP, NODE_ID, RULE_NO, PARENT_ID, KIND FROM SAMPLE_CURRENT ORDER BY ROW_ORDER;
GO

CREATE PROCEDURE CHECK_AX AS
SET NOCOUNT ON;
UPDATE SAMPLE_STATE SET STAGE = coalesce(
    (SELECT g.STAGE FROM SAMPLE_STAGE g
     WHERE g.FORMULA_ID = SAMPLE_STATE.FORMULA_ID AND g.KIND = 'axiom'), STAGE);
EXEC SAMPLE_SHOW_RULES;
DELETE FROM UNIFIER;
INSERT INTO UNIFIER
    SELECT u.REF1, u.VAR1, u.REF2, u.TERM FROM SAMPLE_UNIFIER u JOIN SAMPLE_STATE s
        ON u.FORMULA_ID = s.FORMULA_ID AND u.STAGE = s.STAGE
    ORDER BY u.REF1;
SELECT STEP, NODE_ID, RULE_NO, PARENT_ID, KIND FROM SAMPLE_CURRENT ORDER BY ROW_ORDER;
GO
