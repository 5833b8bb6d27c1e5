#pragma once
// Field-by-field images of the records, in the order and at the offsets they have on disk.
#include "model/bytes.h"
#include "model/records.h"

namespace model {

void readConductor(ByteReader& r, TyConductor& c);
void writeConductor(ByteWriter& w, const TyConductor& c);
void readKO(ByteReader& r, TyKO& k);
void writeKO(ByteWriter& w, const TyKO& k);
void readSpan(ByteReader& r, TySpan& s);
void writeSpan(ByteWriter& w, const TySpan& s);
// The line header (77 bytes) and tail (equipment, buses, wire counts); the spans between
// them are read by the caller, which knows the layout in use.
void readLineHeader(ByteReader& r, TyLine& l);
void writeLineHeader(ByteWriter& w, const TyLine& l);
void readLineTail(ByteReader& r, TyLine& l);
void writeLineTail(ByteWriter& w, const TyLine& l);

}  // namespace model
