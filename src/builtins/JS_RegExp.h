// RegExp objects of the script-object model on PCRE: the compiled pattern and
// its study data belong to the object and are freed with it. Matching works on
// the bytes of the UTF-8 text; every position is a byte offset.
#pragma once

#include <vector>

#include "foundation/RValue.h"

class CInstance;
class VVObjectBase;

// Searches the object's pattern in subject[0..length) from byte `offset`,
// and again from each later byte: the number of captured pairs of the first
// match with their start and end offsets in `pairs` (-1 for a group that did
// not take part); 0 when there is none (an offset outside the text included) (engine errors are written to the
// debug console and find nothing); -1 when the match limit stopped a pattern
// that backtracks without end (an Error is thrown).
int JS_RegExp_Search(VVObjectBase* regexp, const char* subject, int length, int offset, std::vector<int>* pairs);

// Puts "lastIndex"; false when an exception is travelling afterwards.
bool JS_RegExp_PutLastIndex(VVObjectBase* regexp, double value, bool throwFlag);

// new RegExp(pattern, flags) and RegExp(pattern, flags).
void JS_RegExp_Construct(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// RegExp.prototype.exec: the match as an Array with "index" and "input", or null.
void JS_RegExp_Exec(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
