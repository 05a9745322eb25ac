-- Console database: the tables that all venues' consoles share. Each venue's own nine tables
-- (Staff_<id>, StadiumEquipmentLog_<id>, ...) are made per venue by the program
-- (ConsoleVenueTables), not here. Tests and run.sh load this file into an empty database.
-- Keys that the per-venue foreign keys point at are primary keys here.

-- Kinds of equipment: a castle, its add-on (code of the castle followed by "-A"), a blower...
CREATE TABLE IF NOT EXISTS Equipment (
    equipmentCode VARCHAR(45) NOT NULL,
    equipmentName VARCHAR(100),
    equipmentType VARCHAR(45),
    PRIMARY KEY (equipmentCode),
    INDEX Equipment_equipmentType_idx (equipmentType)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Every item the franchise owns, by serial number.
CREATE TABLE IF NOT EXISTS Inventory (
    serialNumber VARCHAR(45) NOT NULL,
    equipmentCode VARCHAR(45),
    PRIMARY KEY (serialNumber),
    INDEX Inventory_equipmentCode_idx (equipmentCode)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Items standing at a venue now, with the day each arrived.
CREATE TABLE IF NOT EXISTS StadiumEquipment (
    serialNumber VARCHAR(45) NOT NULL,
    stadiumId INT NOT NULL,
    dateDeployedToStadium DATE,
    PRIMARY KEY (serialNumber, stadiumId),
    INDEX StadiumEquipment_stadiumId_idx (stadiumId)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Past deployments: the days an item arrived at and left a venue.
CREATE TABLE IF NOT EXISTS StadiumEquipmentArchive (
    stadiumEquipmentArchiveDbId INT NOT NULL AUTO_INCREMENT,
    serialNumber VARCHAR(45) NOT NULL,
    stadiumId INT NOT NULL,
    dateDeployedToStadium DATE,
    dateLeftStadium DATE,
    PRIMARY KEY (stadiumEquipmentArchiveDbId),
    INDEX StadiumEquipmentArchive_serial_idx (serialNumber, stadiumId),
    INDEX StadiumEquipmentArchive_stadiumId_idx (stadiumId)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- The questions a console asks about a kind of equipment.
CREATE TABLE IF NOT EXISTS EquipmentQuestion (
    equipmentQuestionDbId INT NOT NULL AUTO_INCREMENT,
    questionText TEXT,
    responseType VARCHAR(45),
    compulsory TINYINT(1),
    buttonText VARCHAR(100),
    buttonSlotString TEXT,
    responseTypeSlots TEXT,
    PRIMARY KEY (equipmentQuestionDbId)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Kinds of venue staff ("Setup Staff", "Reception Staff", "Floor Staff", "Duty Manager").
CREATE TABLE IF NOT EXISTS StaffType (
    staffTypeDbId INT NOT NULL AUTO_INCREMENT,
    staffType VARCHAR(45),
    PRIMARY KEY (staffTypeDbId)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Training documents for a staff type, optionally tied to equipment and a country.
CREATE TABLE IF NOT EXISTS TrainingDocument (
    trainingDocumentDbId INT NOT NULL AUTO_INCREMENT,
    staffTypeDbId INT,
    equipmentCode VARCHAR(45),
    countryCode INT,
    current TINYINT(1),
    docName VARCHAR(250),
    version VARCHAR(45),
    releaseDateUTC DATETIME,
    trainingDocumentURL TEXT,
    PRIMARY KEY (trainingDocumentDbId),
    INDEX TrainingDocument_staffType_idx (staffTypeDbId)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Answers of the annual inspections, for all venues.
CREATE TABLE IF NOT EXISTS AnnualInspectionLog (
    annualInspectionLogDbId BIGINT NOT NULL AUTO_INCREMENT,
    serialNumber VARCHAR(45),
    stadiumId INT,
    equipmentQuestionDbId INT,
    dateTimeSystem DATETIME,
    systemUTCOffset INT,
    ticked TINYINT(1),
    extraData TEXT,
    submittedDateTimeUTC DATETIME,
    PRIMARY KEY (annualInspectionLogDbId),
    INDEX AnnualInspectionLog_serial_idx (serialNumber)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Each venue console's synchronisation state; the times are the venue's local times.
CREATE TABLE IF NOT EXISTS VenueData (
    venueDbId INT NOT NULL,
    name VARCHAR(100),
    userId VARCHAR(45),
    versionNumber VARCHAR(45),
    tabletlastSynchedDateTimeVenue DATETIME,
    venueLastSuccessfulSynchronisedDateTimeVenue DATETIME,
    needsCleanUpdateFromServer TINYINT(1),
    gmtOffsetHours DOUBLE,
    PRIMARY KEY (venueDbId)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Venues that have console tables; the consoles keep their data version here.
CREATE TABLE IF NOT EXISTS VenueVersion (
    stadiumId INT NOT NULL,
    version INT NOT NULL DEFAULT 0,
    updatedDateTimeUTC DATETIME NULL DEFAULT NULL,
    PRIMARY KEY (stadiumId)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- A dated note about one item (what a repair found, say).
CREATE TABLE IF NOT EXISTS EquipmentDataRecord (
    equipmentDataRecordDbId INT NOT NULL AUTO_INCREMENT,
    serialNumber VARCHAR(45),
    addedDateTimeUTC DATETIME,
    addedByAdminUserDbId INT,
    summary VARCHAR(250),
    text TEXT,
    PRIMARY KEY (equipmentDataRecordDbId),
    INDEX EquipmentDataRecord_serial_idx (serialNumber)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Links of a data record: either a supplementary document or one fault of a venue's fault
-- table (faultTableId is the venue whose InventoryFault table holds inventoryFaultDbId).
CREATE TABLE IF NOT EXISTS EquipmentDataRecordItemMapping (
    equipmentDataRecordItemMappingDbId INT NOT NULL AUTO_INCREMENT,
    equipmentDataRecordDbId INT NOT NULL,
    supplementaryDocumentDbId INT,
    faultTableId INT,
    inventoryFaultDbId INT,
    PRIMARY KEY (equipmentDataRecordItemMappingDbId),
    INDEX EquipmentDataRecordItemMapping_record_idx (equipmentDataRecordDbId),
    CONSTRAINT EquipmentDataRecordItemMapping_record FOREIGN KEY (equipmentDataRecordDbId)
        REFERENCES EquipmentDataRecord (equipmentDataRecordDbId)
        ON DELETE NO ACTION ON UPDATE NO ACTION
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- One row per attempt of a data record save that may be tried again after its answer was
-- lost, added in the save's own transaction: a later try of the same attempt finds it, and
-- storedId names the record it stored. attemptId is the program's text form of a UUID. The
-- same table as the head office's (see headoffice.sql): the program makes it when it
-- connects to a console database set up without it.
CREATE TABLE IF NOT EXISTS `WriteAttempt` (
    `attemptId` CHAR(36) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
    `request` VARCHAR(100) NULL DEFAULT NULL,
    `storedId` BIGINT(20) NULL DEFAULT NULL,
    `attemptedDateTimeUTC` DATETIME NULL DEFAULT NULL,
    PRIMARY KEY (`attemptId`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
