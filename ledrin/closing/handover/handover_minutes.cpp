#include "ledrin/closing/handover/handover_minutes.h"

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/report/data_source.h"
#include "platform/report/report.h"
#include "platform/text/formats.h"

namespace qor::ledrin::handover {

namespace {

const QString kEtab = QStringLiteral("ETABLISSEMENT_ID");
const QString kAgence = QStringLiteral("AGENCE");

const QString kRegiesConseil = QStringLiteral(
    "La passation de service ne concernant pas une restructuration de l'agence comptable, il est conseillé de solder "
    "les régies.\r \r Voulez-vous solder les régies avant de poursuivre l'édition du PV de remise de service?");
const QString kRegiesRestructuration = QStringLiteral(
    "La passation de service concerne une restructuration de l'agence comptable.\r \rLes régies doivent être clôturées.");
const QString kErreurRegies = QStringLiteral("Une erreur est survenue lors du contrôle de la clôture des régies.");
const QString kErreurDocuments =
    QStringLiteral("Une erreur est survenue lors du contrôle des documents à éditer pour la passation.");
const QString kErreurAfcm =
    QStringLiteral("Une erreur est survenue lors du contrôle de l'inscription à l'AFCM de l'agence.");
const QString kErreurControles = QStringLiteral("Une erreur est survenue lors des contrôles du PV de remise de service.");
const QString kAfcm = QStringLiteral("Vous devez renseigner les informations de l'inscription AFCM.");
const QString kNonImprime = QStringLiteral("Vous devez éditer le PV de remise de service.");
const QString kErreurValidation = QStringLiteral("Une erreur est survenue lors de la validation du PV de remise de service.");
const QString kValidee = QStringLiteral("La validation du PV de remise de service est correctement effectuée.");

QString Detail(const std::exception& e, const char* tag) {
    return QString::fromUtf8(e.what()) + QLatin1Char(' ') + QString::fromLatin1(tag);
}

// The establishments of the agency that keep general accounts: those whose handovers make its group.
const QString kGroupe = QStringLiteral(
    "SELECT ETABLISSEMENT_ID FROM ETABLISSEMENTS WHERE AGENCE_ID = :AGENCE AND COMPTA_GENE = 'O'");

}  // namespace

TdmPVRemiseService::TdmPVRemiseService(TdmMain& dm, const SessionContext& contexte, DialoguePV dialogue)
    : TdmPassationMod(dm, contexte), dialogue_(std::move(dialogue)) {}

bool TdmPVRemiseService::chargerPassation() {
    passation_ = SelectionnerInfoPassation(contexte_.etablissementId);
    return passation_.has_value();
}

int TdmPVRemiseService::PerimetreCaisse() {
    if (!contexte_.EstAgence()) return 2;
    return motif() == QLatin1Char('C') ? 0 : 1;
}

QString TdmPVRemiseService::TitreEtat(const QString& code) {
    return db::ScalarString(connexion(),
                            QStringLiteral("SELECT PAR_VALEUR FROM PARAMETRES WHERE PAR_TYPE = 'PASSATION_ETAT' AND "
                                           "PAR_CODE = :CODE"),
                            {{QStringLiteral("CODE"), code}})
        .trimmed();
}

bool TdmPVRemiseService::ControleRG00() {
    try {
        const QString& etab = contexte_.etablissementId;
        std::int64_t n = 0;
        if (contexte_.EstAgence()) {
            n = db::ScalarInteger(connexion(),
                                  QStringLiteral("SELECT COUNT(*) FROM HABILITATIONS_REGIES H WHERE H.VALIDATION_CLOTURE = "
                                                 "'N' AND H.ETABLISSEMENT_ID IN (") +
                                      kGroupe + QLatin1Char(')'),
                                  {{kAgence, contexte_.agence}});
        } else {
            n = db::ScalarInteger(connexion(),
                                  QStringLiteral("SELECT COUNT(*) FROM HABILITATIONS_REGIES WHERE ETABLISSEMENT_ID = "
                                                 ":ETABLISSEMENT_ID AND VALIDATION_CLOTURE = 'N'"),
                                  {{kEtab, etab}});
            if (n == 0)
                n = db::ScalarInteger(connexion(),
                                      QStringLiteral("SELECT COUNT(*) FROM HABILITATIONS_REGIES H JOIN SACD_SANS_PJ S ON "
                                                     "S.SACD_ID = H.ETABLISSEMENT_ID WHERE S.ETABLISSEMENT_ID = "
                                                     ":ETABLISSEMENT_ID AND H.VALIDATION_CLOTURE = 'N'"),
                                      {{kEtab, etab}});
        }
        if (n == 0) return true;
        if (motif() != QLatin1Char('A')) return !dialogue_.confirmer(kRegiesConseil);
        dialogue_.informer(kRegiesRestructuration);
        return false;
    } catch (const std::exception& e) {
        // A check that could not be made is no check passed.
        dm_.Log('E', kErreurRegies, Detail(e, "TdmPVRemiseService.ControleRG00"));
        dialogue_.avertir(kErreurRegies);
        return false;
    }
}

bool TdmPVRemiseService::ControleRG01() {
    if (!contexte_.EstAgence() || motif() == QLatin1Char('O')) return true;
    // Every other establishment of the group must have exactly one validated handover not yet closed.
    auto q = db::OpenStatement(
        connexion(),
        QStringLiteral("SELECT E.ETABLISSEMENT_ID, E.PATRONYME, (SELECT COUNT(*) FROM PASSATIONS P WHERE "
                       "P.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID AND P.VALIDEE = 'O' AND P.PASS_GRP_TERM = 'N' AND "
                       "P.MOTIF IN ('C', 'A')) FROM ETABLISSEMENTS E WHERE E.AGENCE_ID = :AGENCE AND E.COMPTA_GENE = "
                       "'O' AND E.ETABLISSEMENT_ID <> :AGENCE2 ORDER BY E.ETABLISSEMENT_ID"),
        {{kAgence, contexte_.agence}, {QStringLiteral("AGENCE2"), contexte_.agence}});
    QString texte = QStringLiteral("La passation de service des établissements jumelés suivants doit être validée :");
    bool manque = false;
    for (q->First(); !q->Eof(); q->Next()) {
        if (q->Fields(2).AsInteger() == 1) continue;
        manque = true;
        texte += QStringLiteral("\r   * ") + q->Fields(0).AsString().trimmed() + QStringLiteral(" - ") +
                 q->Fields(1).AsString().trimmed();
    }
    if (manque) dialogue_.avertir(texte);
    return !manque;
}

bool TdmPVRemiseService::VerifierDeveloppementsEdites(const QString& etab, bool titres) {
    if (titres)
        return !db::Exists(connexion(),
                           QStringLiteral("SELECT 1 FROM DEVELOPPEMENTS_TITRES D JOIN COMPTES_CG C ON C.COMPTE_CG_ID = "
                                          "D.COMPTE_CG_ID WHERE C.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND D.EDITE = 'N' "
                                          "AND EXISTS (SELECT 1 FROM LIGNES_ECRITURES L WHERE L.COMPTE_CG_ID = "
                                          "C.COMPTE_CG_ID) LIMIT 1"),
                           {{kEtab, etab}});
    return !db::Exists(
        connexion(),
        QStringLiteral("SELECT 1 FROM DEVELOPPEMENTS D JOIN COMPTES_CG C ON C.COMPTE_CG_ID = D.COMPTE_CG_ID JOIN "
                       "LIGNES_DEVELOPPEMENTS L ON L.DEVELOPPEMENT_ID = D.DEVELOPPEMENT_ID AND L.DEBIT <> L.CREDIT "
                       "WHERE C.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND D.EDITE = 'N' AND EXISTS (SELECT 1 FROM "
                       "LIGNES_ECRITURES LE WHERE LE.COMPTE_CG_ID = C.COMPTE_CG_ID) AND EXISTS (SELECT 1 FROM "
                       "AUTORISE_COMPTE A WHERE A.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID AND A.AUTORISATION_ID = "
                       "'SJUST') AND NOT EXISTS (SELECT 1 FROM AUTORISE_COMPTE A WHERE A.COMPTE_REFERENCE_ID = "
                       "C.COMPTE_REFERENCE_ID AND A.AUTORISATION_ID = 'ZJUST') GROUP BY D.DEVELOPPEMENT_ID HAVING "
                       "SUM(L.DEBIT) <> SUM(L.CREDIT) LIMIT 1"),
        {{kEtab, etab}});
}

bool TdmPVRemiseService::ControleRG02() {
    if (motif() == QLatin1Char('O')) return true;
    try {
        const QString& etab = contexte_.etablissementId;
        const bool etranger = contexte_.codeMetropole == QLatin1Char('E');
        const auto non = [](const QString& flag) { return flag != QLatin1String("O"); };
        QStringList manquants;
        if (ExisteValeursGenerales(etab) && non(passation_->balanceGenerale)) manquants << QStringLiteral("BALGE");
        if (ExisteValeursInactives(etab) && non(passation_->balanceInactive)) manquants << QStringLiteral("BALIN");
        if (ExisteComptesClasse3(etab) && !etranger && non(passation_->inventaire)) manquants << QStringLiteral("INVAP");
        const bool caissePropre = !contexte_.EstSACD();
        if (!etranger && (contexte_.EstAgence() || (caissePropre && motif() == QLatin1Char('A'))) &&
            (non(passation_->pvCaisse) || !ControlerPVCaisse(PerimetreCaisse() != 0)))
            manquants << QStringLiteral("PVCAI");
        if (!etranger && non(passation_->concordance)) manquants << QStringLiteral("CONCO");
        if (ControlerDeveloppementsSoldes(etab) != 1 || !VerifierDeveloppementsEdites(etab, false))
            manquants << QStringLiteral("DEVCP");
        if (ControlerDeveloppementsTitres(etab) != 1 || !VerifierDeveloppementsEdites(etab, true))
            manquants << QStringLiteral("DEVCT");
        if (manquants.isEmpty()) return true;
        QString texte = QStringLiteral("Les documents suivants sont à éditer :");
        for (const QString& code : manquants) texte += QStringLiteral("\r   - ") + TitreEtat(code);
        // Kept apart on the message so that the line breaks before "valeurs inactives" read well.
        texte.replace(QStringLiteral("de valeurs inactives"),
                      QStringLiteral("de ") + QString(5, QChar(0x00A0)) + QStringLiteral("valeurs inactives"));
        dialogue_.avertir(texte);
        return false;
    } catch (const std::exception& e) {
        dm_.Log('E', kErreurDocuments, Detail(e, "TdmPVRemiseService.ControleRG02"));
        dialogue_.avertir(kErreurDocuments);
        return false;
    }
}

bool TdmPVRemiseService::verifierEditionComptableEffectuee(const QString& etab, QChar valeurs, bool fiches) {
    return !db::Exists(connexion(),
                       fiches ? QStringLiteral("SELECT 1 FROM ECRITURES E JOIN LIGNES_ECRITURES L ON L.ECRITURE_ID = "
                                               "E.ECRITURE_ID WHERE E.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND E.VALEURS "
                                               "= :V AND L.FICHE_DE_COMPTE_ID IS NULL LIMIT 1")
                              : QStringLiteral("SELECT 1 FROM ECRITURES WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND "
                                               "VALEURS = :V AND JOURNAL_GENERAL_ID IS NULL LIMIT 1"),
                       {{kEtab, etab}, {QStringLiteral("V"), QString(valeurs)}});
}

void TdmPVRemiseService::ControleRG03() {
    const QString& etab = contexte_.etablissementId;
    QStringList codes;
    if (!verifierEditionComptableEffectuee(etab, QLatin1Char('G'), false)) codes << QStringLiteral("JRNVG");
    if (!verifierEditionComptableEffectuee(etab, QLatin1Char('I'), false)) codes << QStringLiteral("JRNVI");
    if (!verifierEditionComptableEffectuee(etab, QLatin1Char('G'), true)) codes << QStringLiteral("FCPVG");
    if (!verifierEditionComptableEffectuee(etab, QLatin1Char('I'), true)) codes << QStringLiteral("FCPVI");
    if (codes.isEmpty()) return;
    QString texte = QStringLiteral("Pensez à éditer les documents comptables : ");
    for (const QString& c : codes) texte += QStringLiteral("\r   - ") + TitreEtat(c);
    dialogue_.avertir(texte);
}

bool TdmPVRemiseService::ControleRG04() {
    try {
        auto q = db::OpenStatement(connexion(), QStringLiteral("SELECT NO_AFCM FROM AGENCES WHERE AGENCE_ID = :AGENCE"),
                                   {{kAgence, contexte_.agence}});
        if (!q->IsEmpty() && (q->Fields(0).IsNull() || q->Fields(0).AsString().trimmed().isEmpty())) {
            dialogue_.avertir(kAfcm);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        dm_.Log('E', kErreurAfcm, Detail(e, "TdmPVRemiseService.ControleRG04"));
        dialogue_.avertir(kErreurAfcm);
        return false;
    }
}

bool TdmPVRemiseService::ControlesValid() {
    bool ok = false;
    try {
        ok = ControleRG00() && ControleRG02() && ControleRG04();
        if (ok) ControleRG03();
    } catch (const std::exception& e) {
        dm_.Log('E', kErreurControles, Detail(e, "TdmPVRemiseService.ControlesValid"));
        dialogue_.avertir(kErreurControles);
        ok = false;
    }
    if (!ok) MajFlagEdition(dpPVRemise, false, contexte_.etablissementId);
    return ok;
}

bool TdmPVRemiseService::Controles() {
    bool rg01 = false;
    try {
        rg01 = ControleRG01();
    } catch (const std::exception& e) {
        dm_.Log('E', kErreurControles, Detail(e, "TdmPVRemiseService.Controles"));
        dialogue_.avertir(kErreurControles);
    }
    if (!rg01) {
        MajFlagEdition(dpPVRemise, false, contexte_.etablissementId);
        return false;
    }
    return ControlesValid();
}

Currency TdmPVRemiseService::ValeurPatrimoine() {
    Currency total;
    for (const MouvementCompte& m : SelectionnerMouvements(TypeSelection::Prefixe, contexte_.etablissementId, QStringLiteral("2")))
        if (!m.numero.startsWith(QLatin1String("27"))) total += CalculerSolde(0, m.debit, m.credit);
    return total;
}

bool TdmPVRemiseService::ControlerAvantImpression() {
    TransactionGuard tg(dm_);
    if (!chargerPassation()) return false;
    const bool ok = ControlesValid();
    tg.Commit();
    return ok;
}

void TdmPVRemiseService::ApresImpression(bool imprime) {
    if (!imprime) return;
    TransactionGuard tg(dm_);
    MajFlagEdition(dpPVRemise, true, contexte_.etablissementId);
    tg.Commit();
}

OuvertureValidation TdmAssistPVRemiseService::PreparerValidation(bool lectureEcriture) {
    if (!lectureEcriture) return OuvertureValidation::LectureSeule;
    dm_.RafraichirInstantane();
    TransactionGuard tg(dm_);
    if (!chargerPassation()) return OuvertureValidation::SansPassation;
    if (passation_->pvRemise != QLatin1String("O")) {
        dialogue_.avertir(kNonImprime);
        return OuvertureValidation::NonImprime;
    }
    const bool ok = Controles();
    // A flag the checks sent back is kept.
    tg.Commit();
    return ok ? OuvertureValidation::Ouverte : OuvertureValidation::Refusee;
}

ResultatValidationPV TdmAssistPVRemiseService::ValiderPassation() {
    ResultatValidationPV r;
    const QString& etab = contexte_.etablissementId;
    try {
        TransactionGuard tg(dm_);
        // The group's handovers, locked: a member's minutes printed or validated meanwhile are seen.
        db::Exists(connexion(),
                   QStringLiteral("SELECT 1 FROM PASSATIONS WHERE PASS_GRP_TERM = 'N' AND ETABLISSEMENT_ID IN (") + kGroupe +
                       QStringLiteral(") FOR UPDATE"),
                   {{kAgence, contexte_.agence}});
        if (sonde) sonde();
        passation_ = SelectionnerInfoPassation(etab, true);
        if (!passation_ || passation_->pvRemise != QLatin1String("O")) {
            r.message = kNonImprime;
            return r;
        }
        const QChar m = motif();
        if (m == QLatin1Char('O')) {
            db::Run(connexion(),
                    QStringLiteral("UPDATE PASSATIONS SET VALIDEE = 'O', PASS_GRP_TERM = 'O' WHERE ETABLISSEMENT_ID = "
                                   ":ETABLISSEMENT_ID AND PASS_GRP_TERM = 'N'"),
                    {{kEtab, etab}});
        } else if (!contexte_.EstAgence()) {
            db::Run(connexion(),
                    QStringLiteral("UPDATE PASSATIONS SET VALIDEE = 'O' WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND "
                                   "PASS_GRP_TERM = 'N'"),
                    {{kEtab, etab}});
        } else {
            // The group's members must still be validated, now that nobody can change them.
            if (!ControleRG01()) {
                r.message = QStringLiteral("La passation de service des établissements jumelés doit être validée.");
                return r;
            }
            db::Run(connexion(),
                    QStringLiteral("UPDATE PASSATIONS SET VALIDEE = 'O', PASS_GRP_TERM = 'O' WHERE PASS_GRP_TERM = 'N' "
                                   "AND ETABLISSEMENT_ID IN (") +
                        kGroupe + QLatin1Char(')'),
                    {{kAgence, contexte_.agence}});
        }
        if (m == QLatin1Char('C'))
            db::Run(connexion(),
                    QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTABLE = :C WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID"),
                    {{QStringLiteral("C"), passation_->comptableEntrant}, {kEtab, etab}});
        tg.Commit();
        dm_.Log('U', kValidee, QStringLiteral("TfrmAssistValidPVdeRemise.Executer"));
        r.validee = true;
        r.message = kValidee;
    } catch (const std::exception& e) {
        dm_.Log('E', kErreurValidation, Detail(e, "TfrmAssistValidPVdeRemise.Executer"));
        r.message = kErreurValidation;
    }
    return r;
}

}  // namespace qor::ledrin::handover

namespace qor::ledrin::handover {

using namespace report;

std::unique_ptr<Report> CreerEtatPVRemise(const std::vector<SectionPV>& sections, const TEntetePage& entete) {
    auto r = std::make_unique<Report>();
    r->pageSetup().orientation = Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    r->setTitle(QStringLiteral("Aperçu avant impression des documents de PV de remise de service."));
    r->setDocumentName(QStringLiteral("PV de remise de service"));
    r->setPrintDate(entete.dateTravail);
    QFont police = r->defaultFont();
    police.setPointSizeF(9);
    r->setDefaultFont(police);
    auto source = std::make_unique<TableDataSource>(QStringList{"section", "entete", "piece", "ligne"});
    int n = 0;
    for (const SectionPV& s : sections) {
        ++n;
        for (const QString& l : s.lignes) source->addRow({n, s.entete, s.piece, l});
    }
    r->setDataSource(std::move(source));
    Band& h = AjouterEntetePage(*r, entete, QString(), QStringLiteral("Exercice : "), TStyleEntete::Etat);
    (void)h;
    Group& g = r->addGroup(QStringLiteral("section"), QStringLiteral("section"));
    g.setNewPage(true);
    g.header().setHeight(12);
    auto& titre = g.header().addField(QStringLiteral("entete"), QRectF(40, 0, 204, 5));
    titre.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    titre.setBold(true);
    auto& piece = g.header().addComputed(
        [](const RenderContext& c) { return ComputedValue(QStringLiteral("PIECE N° : ") + c.text(QStringLiteral("piece"))); },
        QRectF(234, 0, 50, 5));
    piece.setAlignment(Qt::AlignRight | Qt::AlignTop);
    Band& d = r->addBand(BandKind::Detail);
    d.setHeight(5);
    auto& ligne = d.addField(QStringLiteral("ligne"), QRectF(0, 0, 284, 5));
    ligne.setWordWrap(true);
    return r;
}

std::vector<SectionPV> TdmPVRemiseService::ContenuPV() {
    std::vector<SectionPV> r;
    if (!passation_) return r;
    const QString& etab = contexte_.etablissementId;
    const bool ouverture = motif() == QLatin1Char('O');
    auto a = db::OpenStatement(connexion(),
                               QStringLiteral("SELECT REPRESENTANT_TPG, INSCRIT_AFCM, NO_AFCM, DATE_AFCM, GARANTIE_AFCM, "
                                              "CAUTION FROM AGENCES WHERE AGENCE_ID = :AGENCE"),
                               {{kAgence, contexte_.agence}});
    const auto txt = [&](int i) { return a->IsEmpty() || a->Fields(i).IsNull() ? QString() : a->Fields(i).AsString().trimmed(); };
    const QString representant = txt(0);
    const bool afcm = txt(1) == QLatin1String("O");
    const Currency garantie = a->IsEmpty() ? Currency()
                              : afcm       ? (a->Fields(4).IsNull() ? Currency() : a->Fields(4).AsCurrency())
                                           : (a->Fields(5).IsNull() ? Currency() : a->Fields(5).AsCurrency());
    auto e = db::OpenStatement(connexion(),
                               QStringLiteral("SELECT (SELECT COMPTABLE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :AGENCE), "
                                              "CHEF_ETABLISSEMENT, VILLE, PATRONYME FROM ETABLISSEMENTS WHERE "
                                              "ETABLISSEMENT_ID = :ETABLISSEMENT_ID"),
                               {{kAgence, contexte_.agence}, {kEtab, etab}});
    const auto et = [&](int i) { return e->IsEmpty() || e->Fields(i).IsNull() ? QString() : e->Fields(i).AsString().trimmed(); };
    const QString sortant = ouverture ? QStringLiteral("///////////////") : et(0);
    const QString entrant = passation_->comptableEntrant;
    const QString date = passation_->dateRemiseService.date().toString(QStringLiteral("dd/MM/yyyy"));
    const QString heure = QStringLiteral("%1 H %2")
                              .arg(passation_->dateRemiseService.time().hour())
                              .arg(passation_->dateRemiseService.time().minute(), 2, 10, QLatin1Char('0'));
    const QString masque = MasqueMontantEdition();
    const auto montant = [&](Currency c) { return formatMask(c, masque); };
    SectionPV premiere{QStringLiteral("PROCES-VERBAL DE REMISE DE SERVICE CONSTATANT"), QStringLiteral("21"), {}};
    premiere.lignes << QStringLiteral("1 - La situation des services confiés à : ") + sortant;
    if (!ouverture)
        premiere.lignes << QStringLiteral("        Grade : ") + passation_->gradeSortant
                        << QStringLiteral("        Agent comptable sortant");
    premiere.lignes << QStringLiteral("2 - De la remise de ces services à : ") + entrant
                    << QStringLiteral("        Grade : ") + passation_->gradeEntrant
                    << QStringLiteral("        Agent comptable entrant");
    premiere.lignes << QStringLiteral("        Le ") + date + QStringLiteral(" à ") + heure + QStringLiteral(" nous soussignés ") +
                           et(1) + QStringLiteral(" ou son représentant avons procédé à la remise de service de : ") +
                           (ouverture ? sortant + QStringLiteral(" à ") + entrant
                                      : sortant + QStringLiteral(", agent comptable sortant à ") + entrant) +
                           QStringLiteral(", agent comptable entrant, en présence de ") + representant +
                           QStringLiteral(", représentant le Trésorier-Payeur général.");
    if (ouverture) {
        premiere.lignes << QStringLiteral("OUVERTURE DU POSTE COMPTABLE");
    } else {
        premiere.lignes << QStringLiteral("SITUATION DES SERVICES")
                        << QStringLiteral("Compte de caisse ") + montant(SoldeTresorerie())
                        << QStringLiteral("        Billets de banque ") + montant(MontantPVCaisse(QLatin1Char('B')))
                        << QStringLiteral("        Pièces de monnaie ") + montant(MontantPVCaisse(QLatin1Char('P')));
    }
    r.push_back(premiere);
    if (!ouverture)
        r.push_back({QStringLiteral("PROCES-VERBAL DE REMISE DE SERVICE"), QStringLiteral("21"),
                     {QStringLiteral("ANNEXE A LA SITUATION DES SERVICES"),
                      QStringLiteral("Les soldes portés sur le procès-verbal de remise de service correspondent à la "
                                     "balance de remise de service.")}});
    SectionPV seconde{QStringLiteral("PROCES-VERBAL DE REMISE DE SERVICE"), QStringLiteral("21"), {}};
    seconde.lignes << QStringLiteral("De l'inventaire des denrées et marchandises existant en magasin, il ressort qu'à ce "
                                     "jour, la valeur des approvisionnements de toute nature s'élève à ") +
                          montant(MontantTotalInventaire(etab)) +
                          QStringLiteral(", et que la valeur du patrimoine est, d'après les comptes du bilan, estimée à ") +
                          montant(ValeurPatrimoine()) + QStringLiteral("(valeur brute).")
                   << QStringLiteral("REMISE DE SERVICES")
                   << entrant + QStringLiteral(", nouvel agent comptable, ... l'extrait d'inscription n° ") + txt(2) +
                          QStringLiteral(" ... pour une somme de ") + montant(garantie) +
                          QStringLiteral(" au cautionnement d'égale somme.")
                   << QStringLiteral("OBSERVATIONS")
                   << QStringLiteral("- Compte financier présenté à l'autorité académique : ") +
                          (passation_->anneeAcademie ? QString::number(*passation_->anneeAcademie) : QString());
    r.push_back(seconde);
    if (!ouverture)
        r.push_back({QStringLiteral("ATTESTATION ADMINISTRATIVE"), QStringLiteral("22"),
                     {QStringLiteral("Vu le procès-verbal de remise de service du ") + date,
                      QStringLiteral("        Le chef d'établissement soussigné, ordonnateur des dépenses et des recettes "
                                     "du ") + et(3),
                      QStringLiteral("estime que ") + sortant + QStringLiteral(", ") + passation_->gradeSortant +
                          QStringLiteral(", agent comptable sortant (1) :")}});
    return r;
}

bool TdmPVRemiseService::Initialiser(const TEntetePage& entete, const ledger::TApercu& apercu, bool* imprime) {
    if (imprime) *imprime = false;
    if (!ControlerAvantImpression()) return false;
    std::vector<SectionPV> sections;
    dm_.LectureCoherente([&] {
        chargerPassation();
        sections = ContenuPV();
    });
    auto etat = CreerEtatPVRemise(sections, entete);
    bool fait = false;
    QObject::connect(etat.get(), &Report::printingCompleted, [&fait] { fait = true; });
    apercu(*etat);
    if (imprime) *imprime = fait;
    ApresImpression(fait);
    return true;
}

}  // namespace qor::ledrin::handover
