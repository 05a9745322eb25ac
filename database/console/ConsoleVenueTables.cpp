/*
 * Sets up one venue's own console tables on the server. The CREATE texts and the Grants list are
 * templates with a placeholder where the venue's number goes. statements() lines them up as
 * tables, then grants, then the venue's row in VenueVersion, and create() fills in the number and
 * runs them in turn until one fails. The order matters, since later tables refer to earlier ones
 * and the grants name tables that must exist by then.
 */
#include "ConsoleVenueTables.h"

#include "DatabaseStatement.h"
#include "SqlHelpers.h"
#include "TARNConsoleDB_Public.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace ConsoleVenueTables {

namespace {

// create() swaps this for an underscore and the venue's number, and baseNames() cuts it off the
// end of each Grants entry, so every table name there has to end in it.
const char *const Placeholder = "_xx";
// The server's error number for a row whose key is taken already.
const char *const DuplicateKeyError = "1062";

// Has to be made before the tables whose foreign keys point here. StaffType has no venue suffix
// and must be on the server already. staffDbId leads the primary key, so it can count up by itself
// and be referred to without stadiumId.
const char *const CreateStaff = R"(CREATE TABLE IF NOT EXISTS `Staff_xx` (
  `staffDbId` INT NOT NULL AUTO_INCREMENT,
  `stadiumId` INT NOT NULL,
  `name` VARCHAR(100) NULL,
  `dateOfBirth` DATE NULL,
  `emailAddress` TEXT NULL,
  `staffTypeDbId` INT NULL,
  `submittedDateTimeUTC` DATETIME NULL,
  `archivedDateTimeUTC` DATETIME NULL,
  `submittedArchivedDateTimeUTC` DATETIME NULL,
  `updatedDateTimeUTC` DATETIME NULL,
  `submittedUpdatedDateTimeUTC` DATETIME NULL,
  `dataFileType` INT NOT NULL,
  `dataFilePath` VARCHAR(1000) NULL,
  `filename` VARCHAR(250) NULL,
  PRIMARY KEY (`staffDbId`, `stadiumId`),
  INDEX `Staff_xx_StaffType_idx` (`staffTypeDbId` ASC),
  INDEX `StaffStadium_xx_idx` (`staffDbId` ASC, `stadiumId` ASC),
  CONSTRAINT `Staff_xx_StaffType` FOREIGN KEY (`staffTypeDbId`)
    REFERENCES `StaffType` (`staffTypeDbId`) ON DELETE NO ACTION ON UPDATE NO ACTION)
ENGINE = InnoDB)";

// An entry points at its equipment by serial number and venue together. InnoDB leaves a foreign
// key unchecked when one of its columns is NULL, so an entry may also name no equipment, question
// or staff member.
const char *const CreateStadiumEquipmentLog = R"(CREATE TABLE IF NOT EXISTS `StadiumEquipmentLog_xx` (
  `stadiumEquipmentLogDbId` BIGINT NOT NULL AUTO_INCREMENT,
  `serialNumber` VARCHAR(45) NULL,
  `stadiumId` INT NULL,
  `equipmentQuestionDbId` INT NULL,
  `staffDbId` INT NULL,
  `dateTimeSystem` DATETIME NULL,
  `systemUTCOffset` INT NULL,
  `ticked` TINYINT(1) NULL,
  `extraData` TEXT NULL,
  `submittedDateTimeUTC` DATETIME NULL,
  PRIMARY KEY (`stadiumEquipmentLogDbId`),
  INDEX `StadiumEquipmentLog_xx_StadiumEquipment_idx` (`serialNumber` ASC, `stadiumId` ASC),
  INDEX `StadiumEquipmentLog_xx_EquipmentQuestion_idx` (`equipmentQuestionDbId` ASC),
  INDEX `StadiumEquipmentLog_xx_Staff_idx` (`staffDbId` ASC),
  CONSTRAINT `StadiumEquipmentLog_xx_StadiumEquipment` FOREIGN KEY (`serialNumber`, `stadiumId`)
    REFERENCES `StadiumEquipment` (`serialNumber`, `stadiumId`)
    ON DELETE NO ACTION ON UPDATE NO ACTION,
  CONSTRAINT `StadiumEquipmentLog_xx_EquipmentQuestion` FOREIGN KEY (`equipmentQuestionDbId`)
    REFERENCES `EquipmentQuestion` (`equipmentQuestionDbId`)
    ON DELETE NO ACTION ON UPDATE NO ACTION,
  CONSTRAINT `StadiumEquipmentLog_xx_Staff` FOREIGN KEY (`staffDbId`)
    REFERENCES `Staff_xx` (`staffDbId`) ON DELETE NO ACTION ON UPDATE NO ACTION)
ENGINE = InnoDB)";

// Unlike the other tables that refer to Staff_xx, this one uses staff id and venue id together, so
// a row whose stadiumId differs from its staff row's is refused.
const char *const CreateStaffTrainingDocuments = R"(CREATE TABLE IF NOT EXISTS `StaffTrainingDocuments_xx` (
  `staffTrainingDocumentsDbId` INT NOT NULL AUTO_INCREMENT,
  `staffDbId` INT NULL,
  `stadiumId` INT NULL,
  `trainingDocumentDbId` INT NULL,
  `dateTimeReadSystem` DATETIME NULL,
  `systemUTCOffset` INT NULL,
  `comments` TEXT NULL,
  `submittedDateTimeUTC` DATETIME NULL,
  `dataFileType` INT NOT NULL,
  `dataFilePath` VARCHAR(1000) NULL,
  `filename` VARCHAR(250) NULL,
  PRIMARY KEY (`staffTrainingDocumentsDbId`),
  INDEX `StaffTrainingDocuments_xx_Staff_idx` (`staffDbId` ASC, `stadiumId` ASC),
  INDEX `StaffTrainingDocuments_xx_TrainingDocument_idx` (`trainingDocumentDbId` ASC),
  CONSTRAINT `StaffTrainingDocuments_xx_Staff` FOREIGN KEY (`staffDbId`, `stadiumId`)
    REFERENCES `Staff_xx` (`staffDbId`, `stadiumId`) ON DELETE NO ACTION ON UPDATE NO ACTION,
  CONSTRAINT `StaffTrainingDocuments_xx_TrainingDocument` FOREIGN KEY (`trainingDocumentDbId`)
    REFERENCES `TrainingDocument` (`trainingDocumentDbId`)
    ON DELETE NO ACTION ON UPDATE NO ACTION)
ENGINE = InnoDB)";

const char *const CreateStaffSignon = R"(CREATE TABLE IF NOT EXISTS `StaffSignon_xx` (
  `staffSignonDbId` INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `staffDbId` INT NULL,
  `stadiumId` INT NULL,
  `dateTimeSystem` DATETIME NULL,
  `systemUTCOffset` INT NULL,
  `comments` TEXT NULL,
  `submittedDateTimeUTC` DATETIME NULL,
  `dataFileType` INT NOT NULL,
  `dataFilePath` VARCHAR(1000) NULL,
  `filename` VARCHAR(250) NULL,
  PRIMARY KEY (`staffSignonDbId`),
  INDEX `StaffSignon_xx_Staff_idx` (`staffDbId` ASC),
  CONSTRAINT `StaffSignon_xx_Staff` FOREIGN KEY (`staffDbId`)
    REFERENCES `Staff_xx` (`staffDbId`) ON DELETE NO ACTION ON UPDATE NO ACTION)
ENGINE = InnoDB)";

// Comes before the image and log tables of faults, which refer to it. Inventory is shared by the
// venues and matched by serial number alone.
const char *const CreateInventoryFault = R"(CREATE TABLE IF NOT EXISTS `InventoryFault_xx` (
  `inventoryFaultDbId` INT NOT NULL AUTO_INCREMENT,
  `serialNumber` VARCHAR(45) NULL,
  `stadiumId` INT NULL,
  `staffDbId` INT NULL,
  `raisedDateTimeSystem` DATETIME NULL,
  `comments` TEXT NULL,
  `emailed` TINYINT(1) NULL DEFAULT NULL,
  `submittedDateTimeUTC` DATETIME NULL,
  PRIMARY KEY (`inventoryFaultDbId`),
  INDEX `InventoryFault_xx_Inventory_idx` (`serialNumber` ASC),
  INDEX `InventoryFault_xx_Staff_idx` (`staffDbId` ASC),
  CONSTRAINT `InventoryFault_xx_Inventory` FOREIGN KEY (`serialNumber`)
    REFERENCES `Inventory` (`serialNumber`) ON DELETE NO ACTION ON UPDATE NO ACTION,
  CONSTRAINT `InventoryFault_xx_Staff` FOREIGN KEY (`staffDbId`)
    REFERENCES `Staff_xx` (`staffDbId`) ON DELETE NO ACTION ON UPDATE NO ACTION)
ENGINE = InnoDB)";

const char *const CreateInventoryFaultImage = R"(CREATE TABLE IF NOT EXISTS `InventoryFaultImage_xx` (
  `inventoryFaultImageDbId` INT NOT NULL AUTO_INCREMENT,
  `inventoryFaultDbId` INT NULL,
  `comments` TEXT NULL,
  `submittedDateTimeUTC` DATETIME NULL,
  `dataFileType` INT NOT NULL,
  `dataFilePath` VARCHAR(1000) NULL,
  `filename` VARCHAR(250) NULL,
  PRIMARY KEY (`inventoryFaultImageDbId`),
  INDEX `InventoryFaultImage_xx_InventoryFault_idx` (`inventoryFaultDbId` ASC),
  CONSTRAINT `InventoryFaultImage_xx_InventoryFault` FOREIGN KEY (`inventoryFaultDbId`)
    REFERENCES `InventoryFault_xx` (`inventoryFaultDbId`)
    ON DELETE NO ACTION ON UPDATE NO ACTION)
ENGINE = InnoDB)";

// The two index names of this table carry no venue suffix and are alike in every venue.
const char *const CreateStaffNotation = R"(CREATE TABLE IF NOT EXISTS `StaffNotation_xx` (
  `staffNotationDbId` INT NOT NULL AUTO_INCREMENT,
  `staffDbId` INT NULL,
  `stadiumId` INT NULL,
  `notatorStaffDbId` INT NULL,
  `dateTimeSystem` DATETIME NULL,
  `shortDescription` TEXT NULL,
  `notation` TEXT NULL,
  `submittedDateTimeUTC` DATETIME NULL,
  PRIMARY KEY (`staffNotationDbId`),
  INDEX `StaffNotation_Staff_idx` (`staffDbId` ASC),
  INDEX `StaffNotation_Staff_notator_idx` (`notatorStaffDbId` ASC),
  CONSTRAINT `StaffNotation_xx_Staff` FOREIGN KEY (`staffDbId`)
    REFERENCES `Staff_xx` (`staffDbId`) ON DELETE NO ACTION ON UPDATE NO ACTION,
  CONSTRAINT `StaffNotation_xx_Staff_notator` FOREIGN KEY (`notatorStaffDbId`)
    REFERENCES `Staff_xx` (`staffDbId`) ON DELETE NO ACTION ON UPDATE NO ACTION)
ENGINE = InnoDB)";

// stadiumEquipmentLogDbId is BIGINT like the key it refers to; InnoDB refuses a foreign key
// between integer columns of different sizes.
const char *const CreateStadiumEquipmentLogImage = R"(CREATE TABLE IF NOT EXISTS `StadiumEquipmentLogImage_xx` (
  `stadiumEquipmentLogImageDbId` BIGINT NOT NULL AUTO_INCREMENT,
  `stadiumEquipmentLogDbId` BIGINT NULL,
  `image` LONGTEXT NULL,
  `comments` TEXT NULL,
  `submittedDateTimeUTC` DATETIME NULL,
  `dataFileType` INT NOT NULL,
  `dataFilePath` VARCHAR(1000) NULL,
  `filename` VARCHAR(250) NULL,
  PRIMARY KEY (`stadiumEquipmentLogImageDbId`),
  INDEX `StadiumEquipmentLogImage_xx_StadiumEquipmentLog_idx` (`stadiumEquipmentLogDbId` ASC),
  CONSTRAINT `StadiumEquipmentLogImage_xx_StadiumEquipmentLog` FOREIGN KEY (`stadiumEquipmentLogDbId`)
    REFERENCES `StadiumEquipmentLog_xx` (`stadiumEquipmentLogDbId`)
    ON DELETE NO ACTION ON UPDATE NO ACTION)
ENGINE = InnoDB)";

const char *const CreateInventoryFaultLog = R"(CREATE TABLE IF NOT EXISTS `InventoryFaultLog_xx` (
  `InventoryFaultLogDbId` INT NOT NULL AUTO_INCREMENT,
  `inventoryFaultDbId` INT NULL,
  `dateTimeUTC` DATETIME NULL,
  `action` VARCHAR(45) NULL,
  `comments` TEXT NULL,
  `emailContentToRepairer` TEXT NULL,
  `emailAddressOfRepairer` TEXT NULL,
  `emailContentToVenue` TEXT NULL,
  `emailAddressOfVenue` TEXT NULL,
  PRIMARY KEY (`InventoryFaultLogDbId`),
  INDEX `InventoryFaultLog_xx_InventoryFault_idx` (`inventoryFaultDbId` ASC),
  CONSTRAINT `InventoryFaultLog_xx_InventoryFault` FOREIGN KEY (`inventoryFaultDbId`)
    REFERENCES `InventoryFault_xx` (`inventoryFaultDbId`)
    ON DELETE NO ACTION ON UPDATE NO ACTION)
ENGINE = InnoDB)";

// The table name still carries the placeholder, and the privileges are written into the GRANT as
// they stand.
struct Grant
{
    const char *table;
    const char *privileges;
};

// The synchronisation account's rights, in the order they are granted.
const Grant Grants[] = {
    {"InventoryFault_xx", "INSERT, SELECT, UPDATE"},
    {"StadiumEquipmentLog_xx", "INSERT, SELECT, UPDATE"},
    {"InventoryFaultImage_xx", "INSERT, SELECT, UPDATE"},
    {"StaffTrainingDocuments_xx", "INSERT, SELECT, UPDATE"},
    {"Staff_xx", "INSERT, SELECT, UPDATE"},
    {"StaffSignon_xx", "INSERT, SELECT, UPDATE"},
    {"StaffNotation_xx", "DELETE, INSERT, SELECT, UPDATE"},
    {"StadiumEquipmentLogImage_xx", "INSERT, SELECT, UPDATE"},
    {"InventoryFaultLog_xx", "INSERT, SELECT, UPDATE"},
};

// Used here only to tell the user which setting to correct; the value itself comes from
// syncUserName().
const char *const SyncUserKeyName = "consoleDatabase/ConsoleDbSyncUser";

} // namespace

// Gives nineteen statements: nine CREATEs, nine GRANTs and the registration, with the placeholder
// still in the table names. syncUser is put between quotes unchecked, so a caller has to pass it
// through isValidAccountName first, as create() does. The registration must stay last, because
// create() knows it by its position.
QStringList statements(int stadiumId, bool ignoreExisting, const QString &syncUser)
{
    QStringList result;
    // Parents come before the tables that refer to them: Staff first, StadiumEquipmentLog before
    // its images, InventoryFault before its images and log. With foreign key checks on, a CREATE
    // that refers to a table not yet made fails.
    for (const char *create :
         {CreateStaff, CreateStadiumEquipmentLog, CreateStaffTrainingDocuments, CreateStaffSignon,
          CreateInventoryFault, CreateInventoryFaultImage, CreateStaffNotation,
          CreateStadiumEquipmentLogImage, CreateInventoryFaultLog})
        result.append(QString::fromLatin1(create));
    for (const Grant &grant : Grants)
        result.append(QStringLiteral("GRANT %1 ON TABLE `%2` TO '%3'")
                          .arg(QLatin1String(grant.privileges), QLatin1String(grant.table),
                               syncUser));
    // For venue 7 this gives INSERT IGNORE INTO VenueVersion (stadiumId) VALUES (7), or the same
    // without IGNORE. The first arg call fills %1 to %3 and leaves %4 for the number.
    result.append(QStringLiteral("INSERT %1 INTO %2 (%3) VALUES (%4)")
                      .arg(ignoreExisting ? QStringLiteral("IGNORE") : QString(),
                           QStringLiteral("VenueVersion"), QStringLiteral("stadiumId"))
                      .arg(stadiumId));
    return result;
}

// Taken from Grants, so a new venue table is known to ConsoleTableResolver::hasVenueTables once it
// has an entry there.
QStringList baseNames()
{
    QStringList names;
    // The placeholder is three characters long, so Staff_xx becomes Staff.
    for (const Grant &grant : Grants)
        names.append(QString::fromLatin1(grant.table).chopped(int(qstrlen(Placeholder))));
    return names;
}

bool isValidAccountName(const QString &name)
{
    // The set leaves out quotes and backslashes, and an empty name fails because at least one
    // character is needed.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_.-]{1,80}$"));
    return pattern.match(name).hasMatch();
}

// Stops at the first failure and undoes nothing: MySQL commits each CREATE and GRANT as it runs,
// so the tables made before it stay, and IF NOT EXISTS passes over them on the next run. failure
// may be null and is left untouched on success.
bool create(TARNConsoleDB_Public &adminDb, int stadiumId, bool ignoreExisting, Failure *failure)
{
    const QString syncUser = TARNConsoleDB_Public::syncUserName();
    if (!isValidAccountName(syncUser)) {
        // The name is written into the GRANTs; one that could close the quote is refused.
        if (failure) {
            failure->errorText =
                QStringLiteral("The console synchronisation account's user name (\"%1\" in the "
                               "deployment configuration) may hold only letters, digits, "
                               "\"_\", \".\" and \"-\", at most 80 of them; no table was "
                               "created.")
                    .arg(QLatin1String(SyncUserKeyName));
            failure->executedStatement.clear();
        }
        return false;
    }

    const QString suffix = QStringLiteral("_%1").arg(stadiumId);
    // Kept with its quotes, so that hiding the account does not also blank the same letters inside
    // a table name.
    const QString quotedUser = QStringLiteral("'%1'").arg(syncUser);
    QSqlQuery query = DatabaseStatement::on(adminDb.db);
    const QStringList all = statements(stadiumId, ignoreExisting, syncUser);
    for (int index = 0; index < all.size(); ++index) {
        QString statement = all.at(index);
        // Index and constraint names are filled too: for venue 7, Staff_xx_StaffType becomes
        // Staff_7_StaffType. MySQL wants foreign key names unique within a database, so two venues
        // could not share one.
        statement.replace(QLatin1String(Placeholder), suffix);
        if (query.prepare(statement) && query.exec())
            continue;
        // The tables and grants may be run again; so may the registration: a venue that is
        // registered already (a duplicate key) is what the run is meant to leave.
        const bool registration = index == all.size() - 1;
        // A duplicate key reported by any earlier statement still counts as a failure. With IGNORE
        // the server skips the duplicate itself; this case serves the plain INSERT.
        if (registration && query.lastError().nativeErrorCode() == QLatin1String(DuplicateKeyError))
            continue;
        if (failure) {
            // The account name is a connection value: neither the driver's text nor the
            // statement shown with it may carry it.
            QString executed = executedQueryText(query);
            // When the query has no text to give, the statement as it was sent is shown instead.
            if (executed.isEmpty())
                executed = statement;
            executed.replace(quotedUser, QStringLiteral("'(hidden)'"));
            // On a connection that never opened, the reason it did not open says more than
            // the statement's own error.
            QString error = adminDb.db.isOpen() || adminDb.lastError.isEmpty()
                                ? adminDb.withoutConnectionValues(query.lastError().text())
                                : adminDb.lastError;
            error.replace(quotedUser, QStringLiteral("'(hidden)'"));
            failure->errorText = error;
            failure->executedStatement = adminDb.withoutConnectionValues(executed);
        }
        return false;
    }
    // Also reached when the venue was set up before, so true does not mean that this run made
    // anything.
    return true;
}

} // namespace ConsoleVenueTables
