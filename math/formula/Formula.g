// The formula language of skins: constants, curves and surfaces written as
// expressions over numbers, names and calls. The parser builds a syntax tree
// that the formula builders (math/formula/FormulaBuilder.cpp) walk.
//
// The token numbers that the tree carries (PARAM 4 ... IDENT 26, WS 30, '(' 31,
// ')' 32, ',' 33) are fixed by the vocabulary FormulaTokens.tokens, not by the
// order of the rules; the builder checks them when it is compiled.
grammar Formula;

options
{
    language = C;
    output = AST;
    ASTLabelType = pANTLR3_BASE_TREE;
    tokenVocab = FormulaTokens;
}

tokens
{
    PARAM;
    NEGATE;
}

// ---------------------------------------------------------------- parser ---

// The whole text is one expression; anything left after it is an error.
formula
    : logicalExpression EOF!
    ;

// Every binary level is a loop, so chains nest to the left: a - b - c is
// (a - b) - c and 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2.
logicalExpression
    : andExpression (OR^ andExpression)*
    ;

andExpression
    : equalityExpression (AND^ equalityExpression)*
    ;

equalityExpression
    : relationalExpression ((EQUALS^ | NOTEQUALS^) relationalExpression)*
    ;

relationalExpression
    : additiveExpression ((LTH^ | LTEQ^ | GT^ | GTEQ^) additiveExpression)*
    ;

additiveExpression
    : multiplicativeExpression ((PLUS^ | MINUS^) multiplicativeExpression)*
    ;

multiplicativeExpression
    : powerExpression ((MULT^ | DIV^ | MOD^) powerExpression)*
    ;

powerExpression
    : unaryExpression (POW^ unaryExpression)*
    ;

// A prefix operator takes a primary expression, never another prefix
// expression: -x^2 is (-x)^2, and --x must be written -(-x).
unaryExpression
    : primaryExpression
    | NOT^ primaryExpression
    | MINUS primaryExpression -> ^(NEGATE primaryExpression)
    ;

primaryExpression
    : '('! logicalExpression ')'!
    | value
    ;

value
    : INTEGER
    | FLOAT
    | DATETIME
    | BOOLEAN
    | STRING
    | functionCall
    | parameter
    ;

parameter
    : IDENT -> ^(PARAM IDENT)
    ;

functionCall
    : IDENT^ '('! (logicalExpression (','! logicalExpression)*)? ')'!
    ;

// ----------------------------------------------------------------- lexer ---
// Keywords come before IDENT: a keyword followed by an identifier character
// is lexed as one identifier (order, android, trueValue).

STRING
    : '\'' (EscapeSequence | ~('\u0000'..'\u001F' | '\'' | '\\'))* '\''
    ;

OR        : '||' | 'or' ;
AND       : '&&' | 'and' ;
EQUALS    : '=' | '==' ;
NOTEQUALS : '!=' | '<>' ;
LTH       : '<' ;
LTEQ      : '<=' ;
GT        : '>' ;
GTEQ      : '>=' ;
PLUS      : '+' ;
MINUS     : '-' ;
MULT      : '*' ;
DIV       : '/' ;
MOD       : '%' ;
POW       : '^' ;
NOT       : '!' | 'not' ;

INTEGER
    : '0'..'9'+
    ;

// No exponent: 1.5e3 is the number 1.5 followed by the name e3.
FLOAT
    : '0'..'9'* '.' '0'..'9'+
    ;

DATETIME
    : '#' (~'#')* '#'
    ;

BOOLEAN
    : 'true' | 'false'
    ;

IDENT
    : ('a'..'z' | 'A'..'Z' | '_' | '$') ('a'..'z' | 'A'..'Z' | '_' | '$' | '0'..'9' | '.' | '[' | ']')*
    ;

fragment EscapeSequence
    : '\\' ('n' | 'r' | 't' | '\'' | '\\' | UnicodeEscape)
    ;

fragment UnicodeEscape
    : 'u' HexDigit HexDigit HexDigit HexDigit
    ;

fragment HexDigit
    : '0'..'9' | 'a'..'f' | 'A'..'F'
    ;

WS
    : (' ' | '\t' | '\n' | '\u000C' | '\r') { $channel = 99; }
    ;
