#include "f2/l10n/details/LocalizationTables.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "f2/l10n/details/Parser.h"
#include "f2/parsing/Allocator.h"

namespace F2::l10n::details {

namespace {

struct UnitWords {
    const char* localeCode;
    const char* hours;
    const char* minutes;
    const char* seconds;
};

struct MonthWords {
    const char* localeCode;
    const char* words[12];
};

// Unit texts (hours, minutes, seconds) of the long duration records.
const UnitWords kLongDurationWords[] = {
    {"en_US", "{0} {0,plural,one {hour} other {hours}}", "{1} {1,plural,one {minute} other {minutes}}", "{2} {2,plural,one {second} other {seconds}}"},
    {"de_DE", "{0} {0,plural,one {Stunde} other {Stunden}}", "{1} {1,plural,one {Minute} other {Minuten}}", "{2} {2,plural,one {Sekunde} other {Sekunden}}"},
    {"fr_FR", "{0} {0,plural,one {heure} other {heures}}", "{1} {1,plural,one {minute} other {minutes}}", "{2} {2,plural,one {seconde} other {secondes}}"},
    {"es_ES", "{0} {0,plural,one {hora} other {horas}}", "{1} {1,plural,one {minuto} other {minutos}}", "{2} {2,plural,one {segundo} other {segundos}}"},
    {"it_IT", "{0} {0,plural,one {ora} other {ore}}", "{1} {1,plural,one {minuto} other {minuti}}", "{2} {2,plural,one {secondo} other {secondi}}"},
    {"pt_PT", "{0} {0,plural,one {hora} other {horas}}", "{1} {1,plural,one {minuto} other {minutos}}", "{2} {2,plural,one {segundo} other {segundos}}"},
    {"sv_SE", "{0} {0,plural,one {timme} other {timmar}}", "{1} {1,plural,one {minut} other {minuter}}", "{2} {2,plural,one {sekund} other {sekunder}}"},
    {"tr_TR", "{0} saat", "{1} dakika", "{2} saniye"},
    {"id_ID", "{0} jam", "{1} menit", "{2} detik"},
    {"ko_KO", "{0} 시간", "{1} 분", "{2} 초"},
    {"zh_CN", "{0} 小时", "{1} 分钟", "{2} 秒"},
    {"ru_RU", "{0} {0,plural,one {час} few {часа} other {часов}}", "{1} {1,plural,one {минута} few {минуты} other {минут}}", "{2} {2,plural,one {секунда} few {секунды} other {секунд}}"},
    {"vi_VN", "{0} {0,plural,one {giờ} few {giờ} other {giờ}}", "{1} {1,plural,one {phút} few {phút} other {phút}}", "{2} {2,plural,one {giây} few {giây} other {giây}}"},
    {"hi_IN", "{0} {0,plural,one {घंटा} other {घंटे}}", "{1} {1,plural,one {मिनट} other {मिनट}}", "{2} {2,plural,one {सेकंड} other {सेकंड}}"},
    {"hl_IN", "{0} {0,plural,one {ghanta} other {ghanta}}", "{1} {1,plural,one {minute} other {minute}}", "{2} {2,plural,one {sekand} other {sekand}}"},
};

const UnitWords kShortDurationWords[] = {
    {"en_US", "{0} h", "{1} m", "{2} s"},
    {"sv_SE", "{0} t", "{1} m", "{2} s"},
    {"id_ID", "{0} j", "{1} m", "{2} d"},
    {"ko_KO", "{0} 시간", "{1} 분", "{2} 초"},
    {"zh_CN", "{0} 小时", "{1} 分钟", "{2} 秒"},
    {"ru_RU", "{0} ч", "{1} м", "{2} с"},
    {"vi_VN", "{0} giờ", "{1} phút", "{2} giây"},
    {"hi_IN", "{0} {0,plural,one {घंटा} other {घंटे}}", "{1} मिनट", "{2} सेकंड"},
    {"hl_IN", "{0} {0,plural,one {ghanta} other {ghanta}}", "{1} minute", "{2} sekand"},
};

const MonthWords kLongMonthWords[] = {
    {"en_US",
     {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November", "December"}},
    {"es_ES",
     {"de enero", "de febrero", "de marzo", "de abril", "de mayo", "de junio", "de julio", "de agosto", "de septiembre", "de octubre", "de noviembre", "de diciembre"}},
    {"pt_PT",
     {"de janeiro", "de fevereiro", "de março", "de abril", "de maio", "de junho", "de julho", "de agosto", "de setembro", "de outubro", "de novembro", "de dezembro"}},
    {"id_ID",
     {"Januari", "Februari", "Maret", "April", "Mei", "Juni", "Juli", "Agustus", "September", "Oktober", "November", "Desember"}},
    {"de_DE",
     {"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober", "November", "Dezember"}},
    {"ru_RU",
     {"января", "февраля", "марта", "апреля", "мая", "июня", "июля", "августа", "сентября", "октября", "ноября", "декабря"}},
    {"fr_FR",
     {"janvier", "février", "mars", "avril", "mai", "juin", "juillet", "août", "septembre", "octobre", "novembre", "décembre"}},
    {"it_IT",
     {"gennaio", "febbraio", "marzo", "aprile", "maggio", "giugno", "luglio", "agosto", "settembre", "ottobre", "novembre", "dicembre"}},
    {"cn_CN",
     {"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "十二月"}},
    {"ko_KO",
     {"일월", "이월", "삼월", "사월", "오월", "유월", "칠월", "팔월", "구월", "시월", "십일월", "십이월"}},
    {"th_TH",
     {"มกราคม", "กุมภาพันธ์", "มีนาคม", "เมษายน", "พฤษภาคม", "มิถุนายน", "กรกฎาคม", "สิงหาคม", "กันยายน", "ตุลาคม", "พฤศจิกายน", "ธันวาคม"}},
    {"tr_TR",
     {"Ocak", "Şubat", "Mart", "Nisan", "Mayıs", "haziran", "Temmuz", "Ağustos", "Eylül", "Ekim", "Kasım", "Aralık"}},
    {"sv_SE",
     {"januari", "februari", "mars", "april", "maj", "juni", "juli", "augusti", "september", "oktober", "november", "december"}},
    {"vi_VN",
     {"Tháng 1", "Tháng 2", "Tháng 3", "Tháng 4", "Tháng 5", "Tháng 6", "Tháng 7", "Tháng 8", "Tháng 9", "Tháng 10", "Tháng 11", "Tháng 12"}},
    {"hi_IN",
     {"जनवरी", "फरवरी", "मार्च", "अप्रैल", "मई", "जून", "जुलाई", "अगस्त", "सितंबर", "अक्टूबर", "नवंबर", "दिसंबर"}},
    {"hl_IN",
     {"janavari", "farwari", "march", "april", "mayi", "june", "julai", "august", "sitambar", "aktubar", "november", "disamber"}},
};

const MonthWords kShortMonthWords[] = {
    {"en_US",
     {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"}},
    {"es_ES",
     {"Ene", "Feb", "Mar", "Abr", "May", "Jun", "Jul", "Ago", "Sep", "Oct", "Nov", "Dic"}},
    {"pt_PT",
     {"Jan", "Fev", "Mar", "Abr", "Mai", "Jun", "Jul", "Ago", "Set", "Out", "Nov", "Dez"}},
    {"id_ID",
     {"Jan", "Feb", "Mar", "Apr", "Mei", "Jun", "Jul", "Agu", "Sep", "Okt", "Nov", "Des"}},
    {"de_DE",
     {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"}},
    {"ru_RU",
     {"Янв", "Фев", "Мар", "Апр", "Мая", "Июн", "Июл", "Авг", "Сен", "Окт", "Ноя", "Дек"}},
    {"fr_FR",
     {"Jan", "Fév", "Mar", "Avr", "Mai", "Jun", "Jul", "Aoû", "Sep", "Oct", "Nov", "Déc"}},
    {"it_IT",
     {"Gen", "Feb", "Mar", "Apr", "Mag", "Giu", "Lug", "Ago", "Set", "Ott", "Nov", "Dic"}},
    {"cn_CN",
     {"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "十二月"}},
    {"ko_KO",
     {"일월", "이월", "삼월", "사월", "오월", "유월", "칠월", "팔월", "구월", "시월", "십일월", "십이월"}},
    {"th_TH",
     {"ม.ค.", "ก.พ.", "มีนาคม", "เมษายน", "พฤษภาคม", "มิถุนายน", "กรกฎาคม", "สิงหาคม", "กันยายน", "ตุลาคม", "พฤศจิกายน", "ธันวาคม"}},
    {"tr_TR",
     {"Oca", "Şub", "Mar", "Nis", "May", "Haz", "Tem", "Ağu", "Eyl", "Eki", "Kas", "Ara"}},
    {"sv_SE",
     {"Jan", "Feb", "Mar", "Apr", "Maj", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dec"}},
    {"vi_VN",
     {"Thg 1", "Thg 2", "Thg 3", "Thg 4", "Thg 5", "Thg 6", "Thg 7", "Thg 8", "Thg 9", "Thg 10", "Thg 11", "Thg 12"}},
    {"hi_IN",
     {"जनवरी", "फरवरी", "मार्च", "अप्रैल", "मई", "जून", "जुलाई", "अगस्त", "सितंबर", "अक्टूबर", "नवंबर", "दिसंबर"}},
    {"hl_IN",
     {"janavari", "farwari", "march", "april", "mayi", "june", "julai", "august", "sitambar", "aktubar", "november", "disamber"}},
};

// In the long "hl_IN" record the full hours-minutes-seconds entry inflects the hours.
constexpr const char* kHinglishLongHoursInFullEntry = "{0} {0,plural,one {ghanta} other {ghante}}";

template <typename Info>
struct Table {
    std::unordered_map<std::string, Info> localization;
    const Info* defaultLocalization = nullptr;

    const Info& find(const std::string& localeCode) const
    {
        const auto it = localization.find(localeCode);
        return it != localization.end() ? it->second : *defaultLocalization;
    }

    void setDefault() { defaultLocalization = &localization.at("en_US"); }
};

struct Tables {
    Table<DateLocalizationInfo> shortDate;
    Table<DateLocalizationInfo> longDate;
    Table<DurationLocalizationInfo> shortDuration;
    Table<DurationLocalizationInfo> longDuration;
};

DurationLocalizationInfo durationRecord(const UnitWords& words, const char* hoursInFullEntry)
{
    const std::string h = words.hours;
    const std::string m = words.minutes;
    const std::string s = words.seconds;
    DurationLocalizationInfo info;
    info.entries[DurationLocalizationInfo::Hours] = msg(h.c_str());
    info.entries[DurationLocalizationInfo::Minutes] = msg(m.c_str());
    info.entries[DurationLocalizationInfo::Seconds] = msg(s.c_str());
    info.entries[DurationLocalizationInfo::HoursMinutes] = msg((h + " " + m).c_str());
    info.entries[DurationLocalizationInfo::MinutesSeconds] = msg((m + " " + s).c_str());
    info.entries[DurationLocalizationInfo::HoursMinutesSeconds] =
        msg((std::string(hoursInFullEntry ? hoursInFullEntry : words.hours) + " " + m + " " + s).c_str());
    return info;
}

// The builds share one parsing pool, which has no lock, so all four tables are built
// together, once.
void build(Tables& tables)
{
    for (const MonthWords& row : kLongMonthWords) {
        DateLocalizationInfo info;
        for (int month = 0; month < 12; ++month) {
            // The Thai December message has two spaces before the year.
            const bool thaiDecember = month == 11 && std::strcmp(row.localeCode, "th_TH") == 0;
            const std::string text =
                std::string("{2,number,`02`} ") + row.words[month] + (thaiDecember ? "  {0}" : " {0}");
            info.months[static_cast<std::size_t>(month)] = msg(text.c_str());
        }
        tables.longDate.localization.emplace(row.localeCode, info);
    }
    for (const MonthWords& row : kShortMonthWords) {
        DateLocalizationInfo info;
        for (int month = 0; month < 12; ++month)
            info.months[static_cast<std::size_t>(month)] = msg((std::string("{2,number,`02`} ") + row.words[month]).c_str());
        tables.shortDate.localization.emplace(row.localeCode, info);
    }
    for (const UnitWords& row : kLongDurationWords) {
        const bool hinglish = std::strcmp(row.localeCode, "hl_IN") == 0;
        tables.longDuration.localization.emplace(row.localeCode,
                                                 durationRecord(row, hinglish ? kHinglishLongHoursInFullEntry : nullptr));
    }
    for (const UnitWords& row : kShortDurationWords)
        tables.shortDuration.localization.emplace(row.localeCode, durationRecord(row, nullptr));

    tables.shortDate.setDefault();
    tables.longDate.setDefault();
    tables.shortDuration.setDefault();
    tables.longDuration.setDefault();
}

const Tables& tables()
{
    static Tables instance;
    static std::once_flag once;
    std::call_once(once, [] { build(instance); });
    return instance;
}

} // namespace

const MessagePart* msg(const char* text)
{
    static parsing::Allocator allocator;
    const Parser parser(&allocator, text, std::strlen(text));
    return parser.isFailed() ? nullptr : parser.getMessage();
}

const DateLocalizationInfo& LocalizationTables::GetShortDateLocalizationInfo(const std::string& localeCode)
{
    return tables().shortDate.find(localeCode);
}

const DateLocalizationInfo& LocalizationTables::GetLongDateLocalizationInfo(const std::string& localeCode)
{
    return tables().longDate.find(localeCode);
}

const DurationLocalizationInfo& LocalizationTables::GetShortDurationLocalizationInfo(const std::string& localeCode)
{
    return tables().shortDuration.find(localeCode);
}

const DurationLocalizationInfo& LocalizationTables::GetLongDurationLocalizationInfo(const std::string& localeCode)
{
    return tables().longDuration.find(localeCode);
}

} // namespace F2::l10n::details
