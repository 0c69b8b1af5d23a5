#include "road/support/workstation.h"

#include <cstdio>

#include "db/testing/test_database.h"
#include "framework/globals.h"

namespace qor::road {

QString BaseRoute::Nouvelle(const QString& suffixe) {
    schema::CreateOptions options;
    options.demo = true;
    // A name of its own each time: the road never waits on the drop of the base it just used, which a
    // loaded server may still be finishing; the binary's bases go together at its exit.
    static int n = 0;
    return testing::TestDatabase::Instance().CreateExtraDatabase(suffixe + QLatin1Char('_') + QString::number(++n),
                                                                 options);
}

Poste::Poste(const QString& base, const ProgramDescription& programme) : base_(base), programme_(&programme) {
    Reconnecter();
}

Poste::~Poste() {
    if (EtablissementCourant == &etablissement_) EtablissementCourant = nullptr;
    SetDmMain(nullptr);
}

void Poste::Reconnecter() {
    auto params = testing::TestDatabase::Instance().AppParams();
    params.database = base_;
    dm_ = std::make_unique<TdmMain>();
    dm_->SetLockName(QStringLiteral("qor_journal_") + base_);
    // What the programs log goes to the run's output, beside the figures.
    dm_->SetLog([](char niveau, const QString& texte, const QString& etiquette) {
        std::printf("[journal %c] %s (%s)\n", niveau, texte.toUtf8().constData(), etiquette.toUtf8().constData());
        std::fflush(stdout);
    });
    dm_->OpenConnection(params);
    Activer();
    etablissement_.Load(kEtablissement);
}

void Poste::Activer() {
    setCurrentProgram(*programme_);
    SetDmMain(dm_.get());
    EtablissementCourant = &etablissement_;
    AnneeExercice = 2018;
    DateTravail = kJour;
    NbDecimales = 2;
    NomenclatureReference = false;
    CodeMetropole = QLatin1Char(' ');
}

SessionContext Poste::Context() const {
    SessionContext s = SessionContext::ForEstablishment(etablissement_.ETABLISSEMENT_ID, etablissement_.AGENCE_ID,
                                                        etablissement_.TYPE_STRUCTURE);
    s.anneeExercice = 2018;
    s.dateTravail = kJour;
    s.nbDecimales = 2;
    s.nomenclatureReference = false;
    s.codeMetropole = QLatin1Char(' ');
    return s;
}

}  // namespace qor::road
