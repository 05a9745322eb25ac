-- Hand-made sales of one Australian report day, 10 March 2024. Venue time in Australia is
-- UTC+10, so the day runs from 2024-03-09 14:00:00 to 2024-03-10 13:59:59.999 UTC; the
-- previous day (the comparison's second range) from 2024-03-08 14:00:00 UTC. The expected
-- figures of the report tests are worked out from the comments here.

INSERT INTO Venue (venueDbId, name, userId, country, region, taxRate, gmtOffsetHours,
                   venueLastSuccessfulSynchronisedDateTimeUTC) VALUES
    (1, 'Alpha', 'alpha', 'Australia', 'Queensland', 10, 10, '2024-03-10 02:00:00'),
    (2, 'Bravo', 'bravo', 'Australia', 'Western Australia', 10, 8, NULL),
    (3, 'Kiwi', 'kiwi', 'New Zealand', 'Auckland', 15, 13, NULL),
    -- no orders at all
    (4, 'Empty', 'empty', 'Australia', 'Victoria', 10, 10, NULL),
    -- same name as venue 1, in another country
    (5, 'Alpha', 'alpha2', 'Test', 'Test', 10, 10, NULL),
    -- sales only on the previous day
    (6, 'Delta', 'delta', 'Australia', 'Victoria', 10, 10, NULL);

INSERT INTO Product (venueProductDbId, venueDbId, name, numberOfPeople, numberOfWristbands, price,
                     active, partyItemStatus, productCommissionRate) VALUES
    (11, 1, 'Jump Pass', 1, 1, 22, 1, 'NonPartyItem', 10),
    -- an older version of the same product: its lines join the 'Jump Pass' product line
    (12, 1, 'Jump Pass', 1, 1, 20, 0, 'NonPartyItem', 10),
    (13, 1, 'Supervising Adult', 0, 1, 5.5, 1, 'NonPartyItem', 5),
    (14, 1, 'Deposit Paid', 0, 0, 55, 1, 'NonPartyItem', 0),
    (15, 1, 'Void', -1, -1, -22, 1, 'NonPartyItem', 0),
    (16, 1, 'Party Package', 10, 10, 330, 1, 'PartyItem', 8),
    (17, 1, 'Less Deposit', 0, 0, -55, 1, 'NonPartyItem', 0),
    -- a refunded deposit: both a deposit and a void
    (18, 1, 'Deposit Paid', -1, 0, -55, 1, 'NonPartyItem', 0),
    (21, 2, 'Jump Pass', 1, 1, 20, 1, 'NonPartyItem', 10),
    (22, 2, 'Supervising Adult', 0, 1, 5, 1, 'NonPartyItem', 5),
    (31, 3, 'Jump Pass', 1, 1, 23, 1, 'NonPartyItem', 10),
    (51, 5, 'Jump Pass', 1, 1, 10, 1, 'NonPartyItem', 10),
    (61, 6, 'Jump Pass', 1, 1, 20, 1, 'NonPartyItem', 10);

INSERT INTO OrdersToAdd (ordersToAddDbId, venueDbId, bookingReferenceText, dateTimeOrderReceivedUTC) VALUES
    (1, 1, 'BK-100', '2024-03-10 07:00:00'),
    (2, 1, NULL, '2024-03-10 07:30:00');

INSERT INTO `Order` (orderDbId, venueDbId, dateTimeUTC, messagePrinted, postponeInvoice,
                     removedByCustomer, ordersToAddDbId, disregardOrderProductFromInvoice) VALUES
    -- venue 1, inside the day (the first exactly at its start)
    (101, 1, '2024-03-09 14:00:00', 'Family', 0, 0, NULL, 0),
    (102, 1, '2024-03-10 03:00:00', NULL, 0, 0, NULL, 0),
    (103, 1, '2024-03-10 04:00:00', 'School group', 1, 0, NULL, 0),
    (104, 1, '2024-03-10 05:00:00', NULL, NULL, 0, NULL, 0),
    (105, 1, '2024-03-10 06:00:00', 'Wrong pass', 0, 0, NULL, 0),
    (106, 1, '2024-03-10 06:30:00', NULL, 0, 0, NULL, 0),
    -- one booking stored twice: counts once
    (107, 1, '2024-03-10 07:00:00', NULL, 0, 0, 1, 0),
    (108, 1, '2024-03-10 07:00:00', NULL, 0, 0, 1, 0),
    (109, 1, '2024-03-10 07:30:00', NULL, 0, 0, 2, 0),
    (110, 1, '2024-03-10 09:00:00', 'Party', 0, 0, NULL, 0),
    (111, 1, '2024-03-10 10:00:00', NULL, 0, 1, NULL, 0),
    (113, 1, '2024-03-10 10:31:00', NULL, 0, 0, NULL, 0),
    (114, 1, '2024-03-10 13:59:59', NULL, 0, 0, NULL, 0),
    -- the day before (the comparison's second range) and the day after
    (115, 1, '2024-03-09 13:59:59', NULL, 0, 0, NULL, 0),
    (116, 1, '2024-03-10 14:00:00', NULL, 0, 0, NULL, 0),
    -- an order without lines
    (117, 1, '2024-03-10 11:00:00', NULL, 0, 0, NULL, 0),
    (118, 1, '2024-03-10 12:00:00', 'Refund', 0, 0, NULL, 0),
    -- left out of invoices
    (119, 1, '2024-03-10 12:30:00', NULL, 0, 0, NULL, 1),
    (201, 2, '2024-03-10 01:00:00', NULL, 0, 0, NULL, 0),
    -- New Zealand: UTC+13, its day 10 March runs from 2024-03-09 11:00:00 UTC
    (301, 3, '2024-03-09 12:00:00', NULL, 0, 0, NULL, 0),
    (302, 3, '2024-03-10 10:00:00', NULL, 0, 0, NULL, 0),
    (501, 5, '2024-03-10 02:00:00', NULL, 0, 0, NULL, 0),
    (601, 6, '2024-03-09 02:00:00', NULL, 0, 0, NULL, 0);
-- replaced by order 113
INSERT INTO `Order` (orderDbId, venueDbId, dateTimeUTC, removedByCustomer, replacedByOrderDbId)
    VALUES (112, 1, '2024-03-10 10:30:00', 0, 113);

INSERT INTO OrderProduct (orderDbId, venueDbId, venueProductDbId, numberOfPeople, numberOfWristbands,
                          price, returningCustomer) VALUES
    (101, 1, 11, 2, 2, 44, 1),
    (101, 1, 13, 0, 1, 5.5, 1),
    (102, 1, 12, 1, 1, 22, 0),
    (103, 1, 11, 10, 10, 200, NULL),
    (103, 1, 13, 0, 1, 5.5, NULL),
    (104, 1, 11, 1, 1, 22, NULL),
    (105, 1, 15, -1, -1, -22, NULL),
    (106, 1, 15, -1, -1, -22, NULL),
    (107, 1, 14, 0, 0, 55, NULL),
    (108, 1, 14, 0, 0, 55, NULL),
    (109, 1, 14, 0, 0, 55, NULL),
    (110, 1, 16, 10, 10, 330, NULL),
    (110, 1, 17, 0, 0, -55, NULL),
    (111, 1, 11, 5, 5, 110, NULL),
    (112, 1, 11, 3, 3, 66, NULL),
    (113, 1, 11, 3, 3, 66, 0),
    (114, 1, 11, 1, 1, 22, NULL),
    (115, 1, 11, 7, 7, 154, NULL),
    (116, 1, 11, 9, 9, 198, NULL),
    (118, 1, 18, -1, 0, -55, NULL),
    (119, 1, 11, 4, 4, 88, NULL),
    -- one order, three lines
    (201, 2, 21, 1, 1, 20, NULL),
    (201, 2, 21, 1, 1, 20, NULL),
    (201, 2, 22, 0, 1, 5, NULL),
    (301, 3, 31, 2, 2, 46, NULL),
    (302, 3, 31, 1, 1, 23, NULL),
    (501, 5, 51, 1, 1, 10, NULL),
    (601, 6, 61, 2, 2, 40, NULL);

-- Printer counters. Venue 1: latest (and highest) before the day 1200, before its end 1525
-- (32.5 wristbands); readings at exactly the start and after the end do not count.
-- Venue 2: the counter restarted before the day (900, then 500) and reads 1100 within it.
-- Venue 3: 100 before, 200 within. Venue 4: a reading within the day only.
INSERT INTO NumBandsPrintedFromPrinter (venueDbId, dateTimeUTC, inchesPrinted) VALUES
    (1, '2024-03-09 10:00:00', 1000),
    (1, '2024-03-09 13:00:00', 1200),
    (1, '2024-03-09 14:00:00', 1300),
    (1, '2024-03-10 08:00:00', 1525),
    (1, '2024-03-10 14:00:00', 2000),
    (2, '2024-03-08 10:00:00', 900),
    (2, '2024-03-09 12:00:00', 500),
    (2, '2024-03-10 02:00:00', 1100),
    (3, '2024-03-09 01:00:00', 100),
    (3, '2024-03-10 01:00:00', 200),
    (4, '2024-03-10 01:00:00', 300);

INSERT INTO PassportUsers (venueDbId, createdDateTimeUTC) VALUES
    (1, '2024-03-09 20:00:00'),
    (1, '2024-03-10 09:00:00'),
    (1, '2024-03-10 20:00:00'),
    (4, '2024-03-10 05:00:00'),
    (3, '2024-03-10 05:00:00');
