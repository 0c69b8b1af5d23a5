/*
 * Gives the TdmMandatement members below bodies that all end in pasEncore, which throws
 * std::logic_error, so a call links and then fails at run time instead of returning. No body reads
 * its arguments or touches the object, which is why the unused-parameter warning is turned off,
 * ahead of the includes so that it covers them too. The members can be called in any order with
 * the same result.
 */
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "pilvo/expenses/mandating/mandating.h"

#include <stdexcept>

#include "framework/main_data_module.h"

namespace qor::pilvo {

namespace { [[noreturn]] void pasEncore() { throw std::logic_error("not built yet"); } }



// A reference is promised but no list has to exist: pasEncore is [[noreturn]], so control never
// reaches the end of this body or of the other non-void ones.
const CritereList& TdmMandatement::CriteresSelectionAvancee() { pasEncore(); }
void TdmMandatement::DefinirRequeteGrilleVisu(const TSelectionMandats& selection) { pasEncore(); }
void TdmMandatement::DefinirRequeteGrilleVisuAffect(const TSelectionMandats& selection) { pasEncore(); }
std::vector<TValeurSelection> TdmMandatement::RemplirValeursSelection(int critere, TTypeListe liste) { pasEncore(); }
QString TdmMandatement::ClauseWhereSelectionAvancee(const ConditionList& conditions) const { pasEncore(); }
QString TdmMandatement::ClauseHavingSelectionAvancee(const ConditionList& conditions) const { pasEncore(); }
// The exception leaves before minimum and maximum are written, so both keep the caller's values.
void TdmMandatement::LireDatesExtremes(QDate& minimum, QDate& maximum) { pasEncore(); }
void TdmMandatement::Mandatdetail(std::int64_t id, const QString& codeService, const QString& compte) { pasEncore(); }
void TdmMandatement::Definirdetcodegest(std::int64_t id, const QString& codeService, const QString& compte) { pasEncore(); }
void TdmMandatement::DefinirImputation(std::int64_t id, const QString& codeService, const QString& compte) { pasEncore(); }
std::vector<TLigneDetailImputation> TdmMandatement::RemplirListeImputations(Currency& total) { pasEncore(); }
void TdmMandatement::LireInfosMarche(std::int64_t liquidationId) { pasEncore(); }
void TdmMandatement::AllerLiquidationSuivante(db::Dataset& d) { pasEncore(); }
void TdmMandatement::AllerLiquidationPrecedente(db::Dataset& d) { pasEncore(); }
void TdmMandatement::DefinirRequeteEdition(const TSelectionMandats& selection, std::int64_t bordereauId, TTypeListe liste) { pasEncore(); }
// Failure arrives as an exception, not as a TResultatExtraction, and no file is created at
// fichier.
TResultatExtraction TdmMandatement::ExtractionMarcheExecute(const QString& fichier) { pasEncore(); }
TResultatExtraction TdmMandatement::ExtractionMandatsExecute(const QString& fichier) { pasEncore(); }
void TdmMandatement::CreerStructureMarcheDbf(const QString& fichier) { pasEncore(); }
void TdmMandatement::CreerStructureMandatsDbf(const QString& fichier) { pasEncore(); }
TResultatExtraction TdmMandatement::ExtractionMarcheDbfExecute() { pasEncore(); }
TResultatExtraction TdmMandatement::ExtractionMandatsDbfExecute() { pasEncore(); }

}  // namespace qor::pilvo
