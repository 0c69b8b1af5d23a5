#include "ledrin/direct_debits/advances/justification_report.h"

#include <algorithm>

#include "framework/tools.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::direct_debits::advances {

using report::Band;
using report::BandKind;

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

std::unique_ptr<report::Report> nouveau(const QString& apercu, const QString& document,
                                        std::unique_ptr<report::TableDataSource> source) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(apercu);
    r->setDocumentName(document);
    r->setDataSource(std::move(source));
    return r;
}

}  // namespace

std::unique_ptr<report::Report> CreerRecapitulatif(const TEntetePage& entete, const EtablissementJustification& etab,
                                                   const Justification& j) {
    auto source = std::make_unique<report::TableDataSource>(QStringList{QStringLiteral("LIBELLE"), QStringLiteral("MONTANT")});
    const std::pair<const char*, Currency> lignes[] = {
        {"Total des avances des exercices antérieurs", j.soldeExAnt},
        {"+ Total des prélèvements d'avance", j.prelevement},
        {"-  Total des encaissements sur avance", j.encaissement},
        {"-  Total des remboursements d'avance", j.remboursement},
        {"=  Solde des avances", j.Solde()},
    };
    for (const auto& [libelle, m] : lignes) source->addRow({L(libelle), MontantToStr(m)});
    auto r = nouveau(L("Aperçu avant impression du solde du compte d'avance"), QStringLiteral("Recap solde cpte avance"),
                     std::move(source));
    Band& h = AjouterEntetePage(*r, entete, L("RECAPITULATIF DE L'AIDE A LA JUSTIFICATION DU SOLDE DU COMPTE D'AVANCE"));
    h.addText(QStringLiteral("Etablissement ") + etab.code + QStringLiteral(" - ") + etab.patronyme, QRectF(0, 32, 150, 5));
    h.addText(L("Compte d'avance ") + etab.compteNumero, QRectF(0, 37, 150, 5));
    h.setHeight(46);
    Band& d = r->addBand(BandKind::Detail);
    d.addField(QStringLiteral("LIBELLE"), QRectF(10, 0, 110, 6));
    d.addField(QStringLiteral("MONTANT"), QRectF(120, 0, 40, 6)).setAlignment(Qt::AlignRight);
    d.setHeight(7);
    if (j.NoteRecapitulatif()) {
        Band& s = r->addBand(BandKind::Summary);
        s.addText(L("Des modifications manuelles des opérations des débiteurs ou des rejets ou annulations de rejets n'ayant pu "
                    "être traités "),
                  QRectF(0, 6, 190, 4));
        s.addText(L("automatiquement peuvent entraîner une différence entre le total de cette liste et celui de la liste des "
                    "avances."),
                  QRectF(0, 10, 190, 4));
        s.setHeight(16);
    }
    return r;
}

std::unique_ptr<report::Report> CreerListeFigure(const TEntetePage& entete, const EtablissementJustification& etab,
                                                 const Justification& j, int figure) {
    struct Def {
        const char *titre, *apercu, *document, *total;
        const std::vector<LigneJustification>* lignes;
    };
    const Def defs[] = {
        {"AVANCES DES EXERCICES ANTERIEURS - ETABLISSEMENT ",
         "Aperçu avant impression des soldes des avances des exercices antérieurs", "Avances ex anterieur", "Total",
         &j.listeSoldeExAnt},
        {"PRELEVEMENTS  D'AVANCE DE L'ETABLISSEMENT ", "Aperçu avant impression des prélèvements d'avance", "Prelevements avances",
         "Total", &j.listePrelevement},
        {"ENCAISSEMENTS SUR AVANCES DE L'ETABLISSEMENT ", "Aperçu avant impression des encaissements sur avance",
         "Encaissements sur avance", "Total général des encaissements sur avance", &j.listeEncaissement},
        {"REMBOURSEMENTS  D'AVANCES DE L'ETABLISSEMENT ", "Aperçu avant impression des remboursements d'avance",
         "Remboursements d'avance", "Total", &j.listeRemboursement},
    };
    const Def& d = defs[std::clamp(figure, 0, 3)];
    auto source = std::make_unique<report::TableDataSource>(
        QStringList{QStringLiteral("DATE"), QStringLiteral("LIBELLE"), QStringLiteral("MONTANT")});
    Currency total;
    for (const LigneJustification& l : *d.lignes) {
        const QString libelle = figure == 2 ? QStringLiteral("%1 - ").arg(l.encaissement) + l.reference + QStringLiteral(" - ") + l.creance
                                            : l.Debiteur();
        source->addRow({l.date.isValid() ? l.date.toString(QStringLiteral("dd/MM/yyyy")) : QString(), libelle, MontantToStr(l.montant)});
        total += l.montant;
    }
    auto r = nouveau(L(d.apercu), L(d.document), std::move(source));
    Band& h = AjouterEntetePage(*r, entete, L(d.titre) + etab.code + (figure == 0 ? QString() : QStringLiteral(" - ") + etab.patronyme));
    h.addText(figure == 2 ? L("Encaissement - Référence - Créance") : L("Débiteur"), QRectF(30, 34, 120, 5)).setBold(true);
    h.addText(figure == 2 ? QStringLiteral("Saisie") : L("Echéance"), QRectF(0, 34, 30, 5)).setBold(true);
    h.addText(QStringLiteral("Montant"), QRectF(150, 34, 40, 5)).setBold(true);
    h.setHeight(40);
    Band& b = r->addBand(BandKind::Detail);
    b.addField(QStringLiteral("DATE"), QRectF(0, 0, 30, 5));
    b.addField(QStringLiteral("LIBELLE"), QRectF(30, 0, 120, 5));
    b.addField(QStringLiteral("MONTANT"), QRectF(150, 0, 40, 5)).setAlignment(Qt::AlignRight);
    b.setHeight(5);
    Band& s = r->addBand(BandKind::Summary);
    s.addText(L(d.total), QRectF(0, 2, 150, 5)).setBold(true);
    s.addText(MontantToStr(total), QRectF(150, 2, 40, 5)).setAlignment(Qt::AlignRight);
    s.setHeight(9);
    return r;
}

std::unique_ptr<report::Report> CreerListeAvances(const TEntetePage& entete, const EtablissementJustification& etab,
                                                  const Justification& j, int decimales) {
    auto source = std::make_unique<report::TableDataSource>(QStringList{QStringLiteral("DEBITEUR"), QStringLiteral("MONTANT")});
    Currency total;
    for (const LigneJustification& l : j.listeAvance) {
        source->addRow({l.Debiteur(), MontantToStr(l.montant)});
        total += l.montant;
    }
    auto r = nouveau(L("Aperçu avant impression des débiteurs ayant une avance dans l'établissement"),
                     QStringLiteral("Avances des debiteurs"), std::move(source));
    Band& h = AjouterEntetePage(*r, entete, L(" AVANCES DE L'ETABLISSEMENT ") + etab.code);
    h.addText(L("Débiteur"), QRectF(0, 34, 120, 5)).setBold(true);
    h.addText(QStringLiteral("Montant"), QRectF(120, 34, 40, 5)).setBold(true);
    h.setHeight(40);
    Band& d = r->addBand(BandKind::Detail);
    d.addField(QStringLiteral("DEBITEUR"), QRectF(0, 0, 120, 5));
    d.addField(QStringLiteral("MONTANT"), QRectF(120, 0, 40, 5)).setAlignment(Qt::AlignRight);
    d.setHeight(5);
    Band& s = r->addBand(BandKind::Summary);
    s.addText(QStringLiteral("Total"), QRectF(0, 2, 120, 5)).setBold(true);
    s.addText(MontantToStr(total), QRectF(120, 2, 40, 5)).setAlignment(Qt::AlignRight);
    s.setHeight(9);
    if (j.NoteAvances(decimales)) {
        s.addText(L("Des modifications manuelles des opérations de débiteurs peuvent entraîner une différence"), QRectF(0, 10, 190, 4));
        s.addText(L("entre le total de cette liste et celui du récapitulatif."), QRectF(0, 14, 190, 4));
        s.setHeight(20);
    }
    return r;
}

}  // namespace qor::ledrin::direct_debits::advances
