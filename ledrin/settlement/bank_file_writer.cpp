#include "ledrin/settlement/bank_file_writer.h"

#include <QSaveFile>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "platform/db/dataset.h"
#include "platform/text/codepage.h"

namespace qor::ledrin::settlement {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

// A text field: blank-filled on the right, cut to its width.
QString texte(const QString& valeur, int largeur) { return valeur.leftJustified(largeur, QLatin1Char(' '), true); }

QString nombre(long long valeur, int largeur) {
    const QString t = QString::number(valeur);
    if (valeur < 0 || t.size() > largeur)
        throw EQorError(L("Le montant %1 ne tient pas dans le fichier de virements.").arg(t));
    return t.rightJustified(largeur, QLatin1Char('0'));
}

// The account's short name, "BDF" and its branch: common to the header and the total.
QString identification(const TEmetteurBDF& e) {
    return QLatin1Char('L') + texte(e.rib23.mid(15, 6), 6) + texte(e.patronymeAbrege, 13) + QString(5, QLatin1Char(' ')) +
           QStringLiteral("BDF") + texte(e.guichet, 5).mid(2, 3);
}

}  // namespace

std::vector<TLigneBDF> LignesBDF(db::Dataset& q) {
    const auto t = [&q](int i) { return q.Fields(i).IsNull() ? QString() : q.Fields(i).AsString(); };
    std::vector<TLigneBDF> lignes;
    for (q.First(); !q.Eof(); q.Next())
        lignes.push_back({t(0), t(1), t(2), t(3), q.Fields(4).IsNull() ? Currency() : q.Fields(4).AsCurrency(), t(5), t(6), t(7),
                          t(8)});
    q.First();
    return lignes;
}

long long MontantBDF(Currency montant, QChar zone) {
    return zone == QLatin1Char('T') ? montant.raw() / Currency::kScale : montant.raw() / (Currency::kScale / 100);
}

QByteArray DisquetteBDF(const std::vector<TLigneBDF>& lignes, const TEmetteurBDF& e, const QDate& dateReglement) {
    const QString banque = e.zone == QLatin1Char('D') ? QStringLiteral("45159") : QStringLiteral("30001");
    const QString date = dateReglement.toString(QStringLiteral("ddMMyy"));
    int sequence = 0;
    QByteArray fichier;
    const auto ecrire = [&](const char* code, const QString& corps) {
        const QString enregistrement = QString::fromLatin1(code) + nombre(++sequence, 6) +
                                       (qstrcmp(code, "01") == 0 ? QStringLiteral("  ") : QStringLiteral("20")) + date +
                                       QStringLiteral("E0001") + banque + texte(e.guichet, 5) + texte(e.remettant, 4) +
                                       corps;
        QByteArray octets = encodeCodePage(enregistrement, "CP1252");
        // A character outside the code page may take other than one byte: the record keeps its width.
        octets = octets.leftJustified(240, ' ', true);
        fichier += octets;
    };
    ecrire("01", identification(e) + QString(174, QLatin1Char(' ')));
    long long total = 0;
    for (const auto& l : lignes) {
        const long long montant = MontantBDF(l.montant, e.zone);
        total += montant;  // the total is that of the amounts written, each already cut to its cents
        ecrire("04", QStringLiteral("L000000") + texte(e.rib23.mid(10, 11), 11) + texte(l.patronymeAbrege, 13) +
                         QString(11, QLatin1Char(' ')) + texte(l.rib.mid(0, 5), 5) + texte(l.rib.mid(5, 5), 5) +
                         texte(l.rib.mid(10, 11), 11) + texte(l.nom, 24) + QString(6, QLatin1Char(' ')) +
                         texte(l.domiciliation, 24) + texte(l.reference.left(30), 32) +
                         (l.origine.trimmed() != QLatin1String("E") ? QStringLiteral("  ") + texte(l.patronyme, 30)
                                                                    : texte(l.reference2, 32)) +
                         QString(10, QLatin1Char(' ')) + QStringLiteral("54") + nombre(montant, 12));
    }
    ecrire("09", identification(e) + QString(162, QLatin1Char(' ')) + nombre(total, 12));
    return fichier;
}

void GenereDisquetteBDF(TdmMain& dm, const std::vector<TLigneBDF>& lignes, const QString& chemin, const TEmetteurBDF& e,
                        const QDate& dateReglement) {
    try {
        const QByteArray octets = DisquetteBDF(lignes, e, dateReglement);
        QSaveFile f(chemin);
        if (!f.open(QIODevice::WriteOnly) || f.write(octets) != octets.size() || !f.commit())
            throw EQorError(f.errorString() + QStringLiteral(" (") + chemin + QLatin1Char(')'));
    } catch (const EQorError& err) {
        dm.Log('I', L("LEDRIN : Erreur lors de la création de la disquette BDF : ") + err.Message(),
               QStringLiteral("TdmReglement.GenereDisquetteBDF"));
        throw;
    }
}

}  // namespace qor::ledrin::settlement
