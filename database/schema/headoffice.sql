-- Head-office database of TARNAdmin, schema version 46.
--
-- This file sets up an empty head-office database (the tests and run.sh load it); the
-- program creates no table but WriteAttempt, when a database made before it lacks it. It
-- is MariaDB/MySQL DDL.
--
-- Rules that hold for every table:
--  * Tables are CamelCase, columns camelCase. `Order` is a reserved word and is always
--    back-quoted, as are the Product columns `row` and `column`.
--  * A column ending in DbId that identifies a table's rows is generated (AUTO_INCREMENT);
--    other tables refer to it through a column of the same name.
--  * Integers are INT(11), 64-bit ids BIGINT(20), money and rates DOUBLE, flags TINYINT(1),
--    times DATETIME. Every time is UTC and has UTC in its name, except the venue-local
--    OrdersToAdd.dateTimeOfOrderLocal. DATETIME (not TIMESTAMP) so the server never shifts
--    a stored value by its own time zone.
--  * Columns with a declared type and default are nullable with that default. Flags that
--    the report statements test with "=false" (removedByCustomer and the like) are NOT
--    NULL DEFAULT 0: a NULL there would silently drop a row from every report.
--  * Text columns use the table's utf8mb4 character set; password digests are compared
--    byte for byte (utf8mb4_bin), so a digest never matches another digest that differs
--    only in letter case or accents.
--  * The report statements select columns that are neither grouped nor aggregated, so the
--    server must run without ONLY_FULL_GROUP_BY in its SQL mode (MariaDB's default).
--  * No foreign keys to Venue: the venues' own programs upload rows in their own order.
--    The one foreign key is Order_Order (an order replaced by another order).

SET NAMES utf8mb4;

-- ---------------------------------------------------------------------------------------
-- Venues and administrators
-- ---------------------------------------------------------------------------------------

-- One row per venue (stadium). The stretch from sessionDurationMinutes to
-- allowUnder21SetupInspectors keeps its stated physical order.
CREATE TABLE `Venue` (
    `venueDbId` INT(11) NOT NULL AUTO_INCREMENT,
    `name` VARCHAR(100) NULL DEFAULT NULL,
    `taxRate` DOUBLE NULL DEFAULT NULL,
    `numberOfCourts` INT(11) NULL DEFAULT NULL,
    `userId` VARCHAR(100) NULL DEFAULT NULL,
    -- Lower-case hexadecimal MD5 of the venue password, or '' for an empty password.
    `password` VARCHAR(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NULL DEFAULT NULL,
    `defaultMessage` TEXT NULL DEFAULT NULL,
    -- Country group: "Australia", "New Zealand", "Test", "0 New Stadiums",
    -- "Z AU Unallocated", "Z NZ Unallocated" or "Archived".
    `country` VARCHAR(45) NULL DEFAULT NULL,
    `region` VARCHAR(45) NULL DEFAULT NULL,
    `address` TEXT NULL DEFAULT NULL,
    `sessionDurationMinutes` INT(11) NULL DEFAULT NULL,
    `xeroCustomerId` VARCHAR(45) NULL DEFAULT NULL,
    `invoiceLastGeneratedDateTimeUTC` DATETIME NULL DEFAULT NULL,
    `bookingsURL` TEXT NULL DEFAULT NULL,
    `stadiumEmailAddress` TEXT NULL DEFAULT NULL,
    `licenseeEmailAddress` TEXT NULL DEFAULT NULL,
    `gmtOffsetHours` DOUBLE NULL DEFAULT NULL,
    `bookingSiteUniqueId` INT(11) NULL DEFAULT NULL,
    `maxFailedUploadAttemptsBeforeWarning` INT(11) NULL DEFAULT NULL,
    `emailUsername` VARCHAR(45) NULL DEFAULT NULL,
    `emailPassword` VARCHAR(45) NULL DEFAULT NULL,
    `tarnDatabaseGUID` VARCHAR(45) NULL DEFAULT NULL,
    `syncIntervalMinutes` INT(11) NULL DEFAULT 20,
    -- Keywords joined by ";;".
    `debugKeywords` TEXT NULL DEFAULT NULL,
    `siteNameForXero` VARCHAR(45) NULL DEFAULT NULL,
    `siteCommissionRate` DOUBLE NULL DEFAULT NULL,
    `nonComplianceNotificationEmails` TEXT NULL DEFAULT NULL,
    `nonComplianceNotificationPhones` TEXT NULL DEFAULT NULL,
    `publicSiteURL` VARCHAR(255) NULL DEFAULT NULL,
    `senderId` VARCHAR(50) NULL DEFAULT NULL,
    `enableGiftVisitButton` TINYINT(1) NULL DEFAULT NULL,
    `enablePassport` TINYINT(1) NULL DEFAULT NULL,
    `targetNumPartiesSat` INT(11) NULL DEFAULT NULL,
    `targetNumPartiesSun` INT(11) NULL DEFAULT NULL,
    `allowInvoiceLater` TINYINT(1) NULL DEFAULT 0,
    `allowUnder21SetupInspectors` TINYINT(1) NULL DEFAULT 0,
    `xeroSandboxCustomerId` VARCHAR(45) NULL DEFAULT NULL,
    -- The schema version is recorded as this default as well as in every row.
    `databaseVersion` INT(11) NULL DEFAULT 46,
    `enabled` TINYINT(1) NOT NULL DEFAULT 1,
    `createdDateTimeUTC` DATETIME NULL DEFAULT NULL,
    `venueLastSuccessfulSynchronisedDateTimeUTC` DATETIME NULL DEFAULT NULL,
    `synchronisedFromDateTimeUTC` DATETIME NULL DEFAULT NULL,
    `dateTimeDisabledUTC` DATETIME NULL DEFAULT NULL,
    `reasonDisabled` TEXT NULL DEFAULT NULL,
    PRIMARY KEY (`venueDbId`),
    -- The venue list filters and the daylight-saving shifts select by these.
    KEY `Venue_country_idx` (`country`),
    KEY `Venue_region_idx` (`region`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- One row per head-office administrator account. A row is either legacy (passwordHash NULL,
-- password holds the raw MD5 digest read as UTF-8 text) or migrated (passwordHash holds the
-- hexadecimal digest and password the text 'not used'); the login migrates legacy rows.
CREATE TABLE `AdminUser` (
    `adminUserDbId` INT(11) NOT NULL AUTO_INCREMENT,
    -- Unique, compared with the table's case-insensitive collation: "Anna" and "anna"
    -- are one account, so a login name can never pick between two rows.
    `userName` VARCHAR(100) NOT NULL,
    `password` VARCHAR(100) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NULL DEFAULT NULL,
    `passwordHash` VARCHAR(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NULL DEFAULT NULL,
    `emailAddress` VARCHAR(255) NULL DEFAULT NULL,
    -- The ten permission flags, always in this order. Nullable: a NULL flag reads as false.
    `canInvoice` TINYINT(1) NULL DEFAULT 0,
    `canAddNewVenues` TINYINT(1) NULL DEFAULT 0,
    `canEditVenues` TINYINT(1) NULL DEFAULT 0,
    `canEditProducts` TINYINT(1) NULL DEFAULT 0,
    `canAddEditAdminUsers` TINYINT(1) NULL DEFAULT 0,
    `canViewAUSalesSummary` TINYINT(1) NULL DEFAULT 0,
    `canViewNZSalesSummary` TINYINT(1) NULL DEFAULT 0,
    `canManageConsoleStuff` TINYINT(1) NULL DEFAULT 0,
    `canUnblockBookingSystem` TINYINT(1) NULL DEFAULT 0,
    `canEditPartyDetails` TINYINT(1) NULL DEFAULT 0,
    -- Empty or NULL: no filter. Otherwise the venue list keeps only the venues whose
    -- country (name) equals it.
    `venueCountryFilterString` VARCHAR(100) NULL DEFAULT '',
    `venueFilterString` VARCHAR(100) NULL DEFAULT '',
    PRIMARY KEY (`adminUserDbId`),
    UNIQUE KEY `AdminUser_userName_UNIQUE` (`userName`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------------------------------
-- Products, orders and parties
-- ---------------------------------------------------------------------------------------

-- One row per version of a venue's product; an edit inserts a new version and clears
-- active on the old one. The stretch from priceCanBeEdited to extraTextForWristband keeps
-- its stated physical order.
CREATE TABLE `Product` (
    `venueProductDbId` BIGINT(20) NOT NULL AUTO_INCREMENT,
    `venueDbId` INT(11) NULL DEFAULT NULL,
    `name` VARCHAR(255) NULL DEFAULT NULL,
    `sortOrder` INT(11) NULL DEFAULT NULL,
    -- Negative for a void product.
    `numberOfPeople` INT(11) NULL DEFAULT NULL,
    `numberOfWristbands` INT(11) NULL DEFAULT NULL,
    `price` DOUBLE NULL DEFAULT NULL,
    `dateTimeUTCAdded` DATETIME NULL DEFAULT NULL,
    `active` TINYINT(1) NOT NULL DEFAULT 1,
    `oldVenueProductDbId` BIGINT(20) NULL DEFAULT NULL,
    `synchronisedToDateTimeUTC` DATETIME NULL DEFAULT NULL,
    -- "red:green:blue"
    `colourCode` VARCHAR(45) NULL DEFAULT NULL,
    `shape` VARCHAR(45) NULL DEFAULT NULL,
    `priceCanBeEdited` TINYINT(1) NULL DEFAULT 0,
    `priceShouldBeNegative` TINYINT(1) NULL DEFAULT 0,
    `visible` TINYINT(1) NULL DEFAULT 1,
    `row` INT(11) NULL DEFAULT NULL,
    `column` INT(11) NULL DEFAULT NULL,
    `rowspan` INT(11) NULL DEFAULT 1,
    `colspan` INT(11) NULL DEFAULT 1,
    `partyItemStatus` ENUM('NonPartyItem', 'OverAgeItem', 'UnderAgeItem', 'PartyItem',
                           'AllowedWithParty', 'CateredPartyItem', 'LessDepositItem')
        NULL DEFAULT 'NonPartyItem',
    `productCommissionRate` DOUBLE NULL DEFAULT NULL,
    `itemExtraInfo` ENUM('ReprintItem', 'CustomDepositItem', 'Other') NULL DEFAULT NULL,
    `extraTextForWristband` VARCHAR(45) NULL DEFAULT NULL,
    PRIMARY KEY (`venueProductDbId`),
    -- A venue's current products in button order.
    KEY `Product_venue_active_idx` (`venueDbId`, `active`, `sortOrder`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- One row per order taken at a venue. The stretches preBooked..lastUpdatedDateTimeUTC and
-- reasonRemoved..ipAddressUploadedFrom keep their stated physical order.
CREATE TABLE `Order` (
    `orderDbId` BIGINT(20) NOT NULL AUTO_INCREMENT,
    `venueDbId` INT(11) NULL DEFAULT NULL,
    `dateTimeUTC` DATETIME NULL DEFAULT NULL,
    `messagePrinted` VARCHAR(255) NULL DEFAULT NULL,
    `preBooked` TINYINT(1) NOT NULL DEFAULT 0,
    `preBookedIsFinalised` TINYINT(1) NULL DEFAULT 0,
    `numWristbandsPrinted` INT(11) NULL DEFAULT NULL,
    `passportStamped` TINYINT(1) NULL DEFAULT NULL,
    `numToysRedeemed` INT(11) NULL DEFAULT NULL,
    `postponeInvoice` TINYINT(1) NULL DEFAULT 0,
    `lastUpdatedDateTimeUTC` DATETIME NULL DEFAULT NULL,
    `removedByCustomer` TINYINT(1) NOT NULL DEFAULT 0,
    `reasonRemoved` VARCHAR(255) NULL DEFAULT NULL,
    `replacedByOrderDbId` BIGINT(20) NULL DEFAULT NULL,
    `replacedByExternalOrderDbId` BIGINT(20) NULL DEFAULT NULL,
    `ordersToAddDbId` BIGINT(20) NULL DEFAULT NULL,
    `ipAddressUploadedFrom` VARCHAR(255) NULL DEFAULT NULL,
    -- The flag that the order statements test ("disregardOrderProductFromInvoice=false",
    -- without a table prefix) lives here and not in OrderProduct: the reports join order
    -- lines with LEFT JOIN, and an order without lines must still count (a NULL from a
    -- missing OrderProduct row would drop it). In the report statements the counted-once
    -- order set selects every column of `Order`, so the name resolves there unambiguously.
    -- Nothing in the program writes it; NOT NULL DEFAULT 0 keeps every order countable.
    `disregardOrderProductFromInvoice` TINYINT(1) NOT NULL DEFAULT 0,
    PRIMARY KEY (`orderDbId`),
    KEY `Order_Order_idx` (`replacedByOrderDbId` ASC),
    KEY `Order_dateTimeUTC_idx` (`dateTimeUTC` ASC),
    -- The all-venue sales reports read every order of a range in time order, with every
    -- column they filter and group orders by, from this key alone. Read in time order the
    -- orders come mostly in the order of their ids, so their lines are looked up in the
    -- order of OrderProduct_order_idx, which costs far less than looking them up venue by
    -- venue.
    KEY `Order_dateTimeUTC_venue_idx` (`dateTimeUTC`, `venueDbId`, `removedByCustomer`,
                                       `replacedByOrderDbId`, `ordersToAddDbId`,
                                       `disregardOrderProductFromInvoice`),
    -- Every report selects one venue's (or a group of venues') orders over a UTC range.
    -- The key also holds every column the sales reports filter orders by, so that they
    -- read a year of orders from the key alone, without visiting the rows.
    KEY `Order_venue_dateTimeUTC_idx` (`venueDbId`, `dateTimeUTC`, `removedByCustomer`,
                                       `replacedByOrderDbId`, `ordersToAddDbId`,
                                       `disregardOrderProductFromInvoice`),
    -- The counted-once order set groups the booking-site orders by their booking. The key
    -- also holds the columns that set filters them by, so that it reads only the orders
    -- made from bookings, from the key alone, and finds them already grouped.
    KEY `Order_ordersToAddDbId_dateTimeUTC_idx` (`ordersToAddDbId`, `dateTimeUTC`, `removedByCustomer`,
                                                 `replacedByOrderDbId`,
                                                 `disregardOrderProductFromInvoice`),
    CONSTRAINT `Order_Order` FOREIGN KEY (`replacedByOrderDbId`)
        REFERENCES `Order` (`orderDbId`) ON DELETE NO ACTION ON UPDATE NO ACTION
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- One row per order line. venueProductDbId, numberOfPeople, numberOfWristbands keep their
-- order, and returningCustomer directly follows price. orderProductDbId is a key of the
-- table's own that no statement of the program uses.
CREATE TABLE `OrderProduct` (
    `orderProductDbId` BIGINT(20) NOT NULL AUTO_INCREMENT,
    `orderDbId` BIGINT(20) NULL DEFAULT NULL,
    `venueDbId` INT(11) NULL DEFAULT NULL,
    `venueProductDbId` BIGINT(20) NULL DEFAULT NULL,
    `numberOfPeople` INT(11) NULL DEFAULT NULL,
    -- Negative on a void line.
    `numberOfWristbands` INT(11) NULL DEFAULT NULL,
    `price` DOUBLE NULL DEFAULT NULL,
    `returningCustomer` TINYINT(1) NULL DEFAULT NULL,
    PRIMARY KEY (`orderProductDbId`),
    -- Order lines by order: every report joins them to their order. The sales reports
    -- sum the line's figures, which the key holds too, so they never visit the rows.
    KEY `OrderProduct_order_idx` (`orderDbId`, `venueDbId`, `venueProductDbId`,
                                  `numberOfWristbands`, `numberOfPeople`, `price`,
                                  `returningCustomer`),
    KEY `OrderProduct_product_idx` (`venueProductDbId`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- One row per booking received from the bookings web site. The program only reads it.
-- dateTimeOrderReceivedUTC directly follows dateTimeOfOrderLocal, and bookingReferenceText
-- directly follows bookingReferenceId. The last five columns belong to the venues' programs.
CREATE TABLE `OrdersToAdd` (
    `ordersToAddDbId` BIGINT(20) NOT NULL AUTO_INCREMENT,
    `venueDbId` INT(11) NULL DEFAULT NULL,
    `bookingSiteUniqueId` INT(11) NULL DEFAULT NULL,
    `bookingReferenceId` VARCHAR(255) NULL DEFAULT NULL,
    `bookingReferenceText` VARCHAR(45) NULL DEFAULT NULL,
    -- The only venue-local time of the schema: when the booked visit takes place.
    `dateTimeOfOrderLocal` DATETIME NULL DEFAULT NULL,
    `dateTimeOrderReceivedUTC` DATETIME NULL DEFAULT NULL,
    `price` DOUBLE NULL DEFAULT NULL,
    `venueProductDbId` BIGINT(20) NULL DEFAULT NULL,
    `numberOfPeople` INT(11) NULL DEFAULT NULL,
    `numberOfWristbands` INT(11) NULL DEFAULT NULL,
    `partyDetails` TEXT NULL DEFAULT NULL,
    `appliedAtVenueDateTimeUTC` DATETIME NULL DEFAULT NULL,
    PRIMARY KEY (`ordersToAddDbId`),
    KEY `OrdersToAdd_venue_idx` (`venueDbId`, `dateTimeOrderReceivedUTC`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- The guest list of one party order; moves to the replacement order when the party is
-- finalised. cateredPartyQuantity directly follows underAgeQuantity.
CREATE TABLE `GuestListData` (
    `guestListDataDbId` BIGINT(20) NOT NULL AUTO_INCREMENT,
    `orderDbId` BIGINT(20) NULL DEFAULT NULL,
    `venueDbId` INT(11) NULL DEFAULT NULL,
    `guestsRecorded` INT(11) NULL DEFAULT 0,
    `underAgeQuantity` INT(11) NULL DEFAULT 0,
    `cateredPartyQuantity` INT(11) NULL DEFAULT 0,
    `overAgeQuantity` INT(11) NULL DEFAULT 0,
    PRIMARY KEY (`guestListDataDbId`),
    KEY `GuestListData_order_idx` (`orderDbId`, `venueDbId`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Guests of a finalised party who did not come.
CREATE TABLE `NoShow` (
    `noShowDbId` BIGINT(20) NOT NULL AUTO_INCREMENT,
    `venueDbId` INT(11) NULL DEFAULT NULL,
    `orderDbId` BIGINT(20) NULL DEFAULT NULL,
    `number` INT(11) NULL DEFAULT NULL,
    PRIMARY KEY (`noShowDbId`),
    KEY `NoShow_order_idx` (`orderDbId`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- One row per passport sign-up.
CREATE TABLE `PassportUsers` (
    `passportUsersDbId` BIGINT(20) NOT NULL AUTO_INCREMENT,
    `venueDbId` INT(11) NULL DEFAULT NULL,
    `createdDateTimeUTC` DATETIME NULL DEFAULT NULL,
    PRIMARY KEY (`passportUsersDbId`),
    KEY `PassportUsers_venue_created_idx` (`venueDbId`, `createdDateTimeUTC`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Readings of a wristband printer's counter (inches printed; one wristband is 10 inches).
CREATE TABLE `NumBandsPrintedFromPrinter` (
    `numBandsPrintedFromPrinterDbId` BIGINT(20) NOT NULL AUTO_INCREMENT,
    `venueDbId` INT(11) NULL DEFAULT NULL,
    `dateTimeUTC` DATETIME NULL DEFAULT NULL,
    `inchesPrinted` INT(11) NULL DEFAULT NULL,
    PRIMARY KEY (`numBandsPrintedFromPrinterDbId`),
    -- The last reading before a moment, per venue.
    KEY `NumBandsPrinted_venue_time_idx` (`venueDbId`, `dateTimeUTC`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------------------------------
-- Daily compliance checklist
-- ---------------------------------------------------------------------------------------

-- One row per checklist question, shared by all venues. A question is current while
-- dateTimeUTCRemoved is NULL or later than UTC_TIMESTAMP(). pageNumber directly follows
-- responseFormat and dateTimeUTCRemoved directly follows dateTimeUTCAdded.
CREATE TABLE `ComplianceQuestion` (
    `complianceQuestionDbId` INT(11) NOT NULL AUTO_INCREMENT,
    `questionText` TEXT NULL DEFAULT NULL,
    -- "LABEL", "YES_NO", "CHECK", "NUMBER_..." or "TEXT".
    `responseFormat` VARCHAR(100) NULL DEFAULT NULL,
    `pageNumber` INT(11) NULL DEFAULT NULL,
    `dateTimeUTCAdded` DATETIME NULL DEFAULT NULL,
    `dateTimeUTCRemoved` DATETIME NULL DEFAULT NULL,
    PRIMARY KEY (`complianceQuestionDbId`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- One row per question on one venue's checklist. Rows are never deleted; a copy between
-- venues disables the target's rows and adds enabled copies.
CREATE TABLE `VenueComplianceQuestion` (
    `venueComplianceQuestionDbId` INT(11) NOT NULL AUTO_INCREMENT,
    `venueDbId` INT(11) NULL DEFAULT NULL,
    `complianceQuestionDbId` INT(11) NULL DEFAULT NULL,
    `sortOrder` INT(11) NULL DEFAULT NULL,
    `enabled` TINYINT(1) NOT NULL DEFAULT 1,
    PRIMARY KEY (`venueComplianceQuestionDbId`),
    KEY `VenueComplianceQuestion_venue_idx` (`venueDbId`, `enabled`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- One row per submitted checklist. managerOnDuty..operationEndDateTimeUTC keep their
-- stated physical order.
CREATE TABLE `ComplianceSubmission` (
    `complianceSubmissionDbId` INT(11) NOT NULL AUTO_INCREMENT,
    -- The id in the system where the submission was first recorded (a venue's console).
    `externalComplianceSubmissionDbId` BIGINT(20) NULL DEFAULT NULL,
    `venueDbId` INT(11) NULL DEFAULT NULL,
    `managerOnDuty` VARCHAR(255) NULL DEFAULT NULL,
    -- A day on which the venue does not operate is stored with an empty state; the empty
    -- text is therefore an accepted value (after the three stated ones, which keep their
    -- order), so such a submission is not refused by a strict SQL mode.
    `tarnConsoleStateAtSubmission` ENUM('Pre-use', 'Completed', 'SignedAsNotUsed', '')
        NULL DEFAULT 'Pre-use',
    `operationStartDateTimeUTC` DATETIME NULL DEFAULT NULL,
    `operationEndDateTimeUTC` DATETIME NULL DEFAULT NULL,
    `additionalComments` TEXT NULL DEFAULT NULL,
    `updatedDateTimeUTC` DATETIME NULL DEFAULT NULL,
    `submittedDateTimeUTC` DATETIME NULL DEFAULT NULL,
    `synchronisedToDateTimeUTC` DATETIME NULL DEFAULT NULL,
    PRIMARY KEY (`complianceSubmissionDbId`),
    -- Today's latest submission of a venue, and the submissions list by submission time.
    KEY `ComplianceSubmission_venue_updated_idx` (`venueDbId`, `updatedDateTimeUTC`),
    KEY `ComplianceSubmission_venue_submitted_idx` (`venueDbId`, `submittedDateTimeUTC`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- One row per answer of a submission, inserted together with the submission.
CREATE TABLE `ComplianceSubmissionResponse` (
    `complianceSubmissionResponseDbId` BIGINT(20) NOT NULL AUTO_INCREMENT,
    `venueDbId` INT(11) NULL DEFAULT NULL,
    `complianceSubmissionDbId` INT(11) NULL DEFAULT NULL,
    `complianceQuestionDbId` INT(11) NULL DEFAULT NULL,
    `response` TEXT NULL DEFAULT NULL,
    `responseComments` TEXT NULL DEFAULT NULL,
    PRIMARY KEY (`complianceSubmissionResponseDbId`),
    KEY `ComplianceSubmissionResponse_submission_idx` (`complianceSubmissionDbId`, `venueDbId`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------------------------------
-- Attempts of writes that may be tried again
-- ---------------------------------------------------------------------------------------

-- One row per attempt of a write that may be tried again after its answer was lost (a
-- compliance submission, a party finalisation, a product edit, a copy between venues),
-- added in the write's own transaction: a later try of the same attempt finds it, and
-- storedId names what the attempt stored. attemptId is the program's text form of a UUID;
-- request is what the attempt asked for ("copy of products from venue 3 to venue 5"). The
-- program makes this table itself when it connects to a database set up without it, with
-- this very statement (the same in headoffice-upgrade.sql and console.sql), and removes
-- the rows of attempts too old to be tried again.
CREATE TABLE IF NOT EXISTS `WriteAttempt` (
    `attemptId` CHAR(36) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
    `request` VARCHAR(100) NULL DEFAULT NULL,
    `storedId` BIGINT(20) NULL DEFAULT NULL,
    `attemptedDateTimeUTC` DATETIME NULL DEFAULT NULL,
    PRIMARY KEY (`attemptId`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
