#pragma once
// A domain or activity code typed in a document's imputation frame that does not exist yet: the
// user is asked whether to create it, the creation dialog is opened on the code, the frame's list is
// read again and the new element chosen (or the user told it is not authorised for him).
#include <QString>

namespace qor::pilvo::budget {
class TRCBCImputationsDBE2;
}

namespace qor::pilvo::references {

class TdmReferences;

void CreerDomaineALaVolee(budget::TRCBCImputationsDBE2& imputation, TdmReferences& refs, const QString& texte);
// A predefined root is subdivided, any other code created, both refused where the code's rule says so.
void CreerActiviteALaVolee(budget::TRCBCImputationsDBE2& imputation, TdmReferences& refs, const QString& texte);

}  // namespace qor::pilvo::references
