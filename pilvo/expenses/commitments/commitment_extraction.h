#pragma once
// The extraction "ENGAGEMENTS": the rows of the commitments' print query (TdmEngagements::
// PreparerEdition) written as an XML extraction (UTF-16, the suite's envelope) or a dBase table, each
// query column renamed by the mapping of its information kind and format.
#include <QString>
#include <QStringList>

#include "framework/extraction_writer.h"
#include "platform/db/dataset.h"

namespace qor::pilvo::commitments {

// The mapping "COLUMN=NAME;..." of an information kind (0 general, 2 market) and format.
const QString& CorrespondanceEngagements(int infoEdition, bool xml);
// The same as the writers' rename list, one "COLUMN=NAME" per item.
QStringList ListeCorrespondance(const QString& correspondance);

// Writes the rows of `edition` (opened for `infoEdition`) to `fichier`: dBase through ExportDBF (only
// the mapped columns, under their new names, in the query's order), XML through ExportXML (every
// column, the mapped ones renamed). Returns false, writing nothing, when the query has no row. The
// writers' errors pass to the caller.
bool ExtraireEngagements(db::Dataset& edition, int infoEdition, bool xml, const QString& fichier,
                         const ExtractionEnvelope& enveloppe = ExtractionEnvelope::Current());

}  // namespace qor::pilvo::commitments
