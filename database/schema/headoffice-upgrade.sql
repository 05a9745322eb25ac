-- Brings an existing head-office database up to the keys of headoffice.sql that were added
-- after it was made. headoffice.sql itself only sets up an empty database; this file is for
-- a database that already holds data. Every statement leaves a database that is already up
-- to date as it is, so the file can be run again at any time (run.sh runs it on the demo
-- database at every start):
--
--     mariadb HEAD_OFFICE_DATABASE < database/schema/headoffice-upgrade.sql
--
-- Adding a key to a large table takes a while and needs room for the new key; the table
-- stays readable and writable meanwhile. MariaDB DDL (IF [NOT] EXISTS on keys).

-- The all-venue sales reports read a range's orders in time order from this key.
ALTER TABLE `Order`
    ADD KEY IF NOT EXISTS `Order_dateTimeUTC_venue_idx` (`dateTimeUTC`, `venueDbId`, `removedByCustomer`,
                                                         `replacedByOrderDbId`, `ordersToAddDbId`,
                                                         `disregardOrderProductFromInvoice`);

-- The counted-once order set reads the booking-site orders from this key; it takes the
-- place of the key on the booking alone.
ALTER TABLE `Order`
    ADD KEY IF NOT EXISTS `Order_ordersToAddDbId_dateTimeUTC_idx` (`ordersToAddDbId`, `dateTimeUTC`,
                                                                   `removedByCustomer`,
                                                                   `replacedByOrderDbId`,
                                                                   `disregardOrderProductFromInvoice`),
    DROP KEY IF EXISTS `Order_ordersToAddDbId_idx`;

-- Writes that may be tried again note their attempts here (see headoffice.sql). The program
-- runs this very statement itself when it connects to a database without the table, where
-- its account may create tables; headoffice.sql and console.sql hold it as it stands here.
CREATE TABLE IF NOT EXISTS `WriteAttempt` (
    `attemptId` CHAR(36) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
    `request` VARCHAR(100) NULL DEFAULT NULL,
    `storedId` BIGINT(20) NULL DEFAULT NULL,
    `attemptedDateTimeUTC` DATETIME NULL DEFAULT NULL,
    PRIMARY KEY (`attemptId`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
